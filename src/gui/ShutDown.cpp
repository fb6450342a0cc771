#include "gui/ShutDown.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QWindow>

namespace dv {

namespace {
// How long the notice waits for the display to map it before painting anyway.
constexpr int kExposeWaitMs = 1000;
} // namespace

TfShutDown::TfShutDown(QWidget *parent)
    // A tool window without a title bar: no border buttons, and no caption the
    // platform could fill with the application's name.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fShutDown"));
    setFixedSize(184, 37);
    auto *border = new QFrame(this);
    border->setFrameShape(QFrame::Box);
    border->setGeometry(rect());
    StaticText1 = new QLabel(QStringLiteral("Shutting down......"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    f.setBold(true);
    StaticText1->setFont(f);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setGeometry(0, 0, 184, 37);
}

void TfShutDown::showOver(const QWidget *window)
{
    if (window)
        move(window->frameGeometry().center() - rect().center());
    show();
    raise();
    // A window is painted only once the display has mapped it; painting
    // before that is lost, and the notice would close blank.
    QElapsedTimer waited;
    waited.start();
    QTimer wake; // bounds each wait below
    wake.start(20);
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace dv
