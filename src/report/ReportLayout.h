#pragma once

#include "report/PreparedPage.h"

#include <QHash>
#include <functional>

namespace dv {

class Report;
struct Band;

// One pass of laying a report out: walks the master dataset, prints the bands
// around it, breaks pages and hands each finished page to the sink.
class ReportLayout {
public:
    ReportLayout(const Report &report, int totalPages, std::function<void(const PreparedPage &)> sink);
    // The datasets must stand on their first row. Answers the page count.
    int run();

    // Height in mm of a text drawn `width` mm wide in the object's font.
    static double textHeight(const TextObject &object, const QString &text, double width);

private:
    struct Accumulator {
        int count = 0;
        QHash<QString, double> sums; // "DataSet.Field" -> sum
    };
    struct Placed {
        double height = 0;
        QList<PreparedPage::Text> texts;
        QList<PreparedPage::Line> lines;
        QList<PreparedPage::Picture> pictures;
    };

    Placed layOut(const Band &band, const Accumulator *acc) const;
    QString evaluate(const QList<TextPart> &parts, const TextObject *object, const Accumulator *acc,
                     bool *allZero = nullptr) const;
    QVariant partValue(const TextPart &p, const Accumulator *acc) const;
    bool prints(const PrintCondition &c, const Accumulator *acc) const;

    void startPage();
    void finishPage();
    void place(const Placed &b, double x);
    void placeFlowing(const Placed &b, double reserve);
    void nextColumnOrPage();
    void addRow(const QHash<QString, QVariant> &row);

    const Report &r_;
    int totalPages_;
    std::function<void(const PreparedPage &)> sink_;

    const Band *title_ = nullptr;
    const Band *pageHeader_ = nullptr;
    const Band *pageFooter_ = nullptr;
    const Band *summary_ = nullptr;
    const Band *master_ = nullptr;
    QList<const Band *> groupHeaders_;
    QList<const Band *> groupFooters_; // per group level, may be null
    QStringList masterFields_;         // fields of the master dataset the template shows
    QStringList sumKeys_;

    PreparedPage page_;
    int pageNo_ = 0;
    double y_ = 0;
    double columnTop_ = 0;
    int column_ = 0;
    double columnWidth_ = 0;
    double bottom_ = 0;
    int line_ = 0;
    int openGroups_ = 0; // group levels whose header is printed and footer not yet
    const QHash<QString, QVariant> *row_ = nullptr; // the master row in view
    QList<Accumulator> acc_; // one per group level, then the report's
};

} // namespace dv
