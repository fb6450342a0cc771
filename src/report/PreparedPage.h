#pragma once

#include "report/ReportTemplate.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace dv {

// One laid-out page: every object with its final text and place (mm from the
// paper's top-left corner). The objects' styles stay in the template.
struct PreparedPage {
    struct Text {
        const TextObject *object = nullptr;
        QRectF rect;
        QString text;
    };
    struct Line {
        const LineObject *object = nullptr;
        QPointF offset;
    };
    struct Picture {
        const PictureObject *object = nullptr;
        QRectF rect;
    };
    int number = 0; // 1-based
    QList<Text> texts;
    QList<Line> lines;
    QList<Picture> pictures;
};

} // namespace dv
