#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

namespace dv {

// Rows read from the engine in one go, held compactly: numbers as they are,
// texts in one shared buffer. A QVariant or QString is made only for a value
// someone asks for, so walking a million rows costs about what the engine does.
class RowBatch {
public:
    int rowCount() const { return columns_ == 0 ? 0 : int(cells_.size() / std::size_t(columns_)); }
    int columnCount() const { return columns_; }

    bool isNull(int row, int column) const { return cell(row, column).type == Type::Null; }
    std::int64_t toInt(int row, int column) const;
    double toDouble(int row, int column) const;
    // A text or blob as stored (UTF-8 for texts); empty for other values.
    QByteArrayView bytes(int row, int column) const;
    QString text(int row, int column) const;
    QVariant value(int row, int column) const;

    // For the engine's reader: start over with `columns` columns, then add the
    // values of each row in column order.
    void reset(int columns);
    void addNull() { cells_.push_back(Cell{Type::Null, {}}); }
    void addInt(std::int64_t v);
    void addDouble(double v);
    void addText(const char *data, int size) { addBytes(Type::Text, data, size); }
    void addBlob(const void *data, int size) { addBytes(Type::Blob, static_cast<const char *>(data), size); }

private:
    enum class Type : std::uint8_t { Null, Int, Real, Text, Blob };
    struct Span {
        std::uint32_t offset, size;
    };
    struct Cell {
        Type type;
        union {
            std::int64_t i;
            double d;
            Span span;
        };
    };
    const Cell &cell(int row, int column) const { return cells_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)]; }
    void addBytes(Type type, const char *data, int size);

    int columns_ = 0;
    std::vector<Cell> cells_;
    std::string arena_;
};

} // namespace dv
