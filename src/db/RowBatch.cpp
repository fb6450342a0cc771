/*
 * Stores a batch as one flat vector of typed cells, row after row. Text and blob bytes are
 * appended to a single string arena that cells address by offset and size. Readers convert on
 * request: numbers between int and double, text parsed as a number, and null or blob to 0.
 */
#include "db/RowBatch.h"

namespace dv {

void RowBatch::reset(int columns)
{
    columns_ = columns;
    cells_.clear();
    arena_.clear(); // keeps the capacity for the next batch
}

void RowBatch::addInt(std::int64_t v)
{
    Cell c{Type::Int, {}};
    c.i = v;
    cells_.push_back(c);
}

void RowBatch::addDouble(double v)
{
    Cell c{Type::Real, {}};
    c.d = v;
    cells_.push_back(c);
}

void RowBatch::addBytes(Type type, const char *data, int size)
{
    Cell c{type, {}};
    // An offset, unlike a pointer, stays valid when a later append reallocates the arena.
    c.span.offset = std::uint32_t(arena_.size());
    c.span.size = std::uint32_t(size);
    arena_.append(data, std::size_t(size));
    cells_.push_back(c);
}

std::int64_t RowBatch::toInt(int row, int column) const
{
    const Cell &c = cell(row, column);
    switch (c.type) {
    case Type::Int: return c.i;
    // Converting a real truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
    case Type::Real: return std::int64_t(c.d);
    // Text that is not a number gives 0.
    case Type::Text: return text(row, column).toLongLong();
    default: return 0;
    }
}

double RowBatch::toDouble(int row, int column) const
{
    const Cell &c = cell(row, column);
    switch (c.type) {
    case Type::Int: return double(c.i);
    case Type::Real: return c.d;
    case Type::Text: return text(row, column).toDouble();
    default: return 0.0;
    }
}

QByteArrayView RowBatch::bytes(int row, int column) const
{
    const Cell &c = cell(row, column);
    if (c.type != Type::Text && c.type != Type::Blob)
        return {};
    // The view points into arena_, so it is valid only until the next reset or add.
    return QByteArrayView(arena_.data() + c.span.offset, qsizetype(c.span.size));
}

QString RowBatch::text(int row, int column) const
{
    const Cell &c = cell(row, column);
    switch (c.type) {
    case Type::Null: return QString();
    case Type::Int: return QString::number(c.i);
    case Type::Real: return QString::number(c.d);
    default: return QString::fromUtf8(bytes(row, column));
    }
}

QVariant RowBatch::value(int row, int column) const
{
    const Cell &c = cell(row, column);
    switch (c.type) {
    case Type::Null: return QVariant();
    case Type::Int: return QVariant(qlonglong(c.i));
    case Type::Real: return QVariant(c.d);
    case Type::Text: return QVariant(text(row, column));
    case Type::Blob: return QVariant(bytes(row, column).toByteArray());
    }
    return QVariant();
}

} // namespace dv
