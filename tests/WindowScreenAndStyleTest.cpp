// The window on screens of every size, with a larger font, and in the style
// the user chooses.
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QtTest>

#include <vector>

#include "app/Application.h"
#include "WindowTest.h"

using namespace testsupport;

void WindowTest::smallWindowScrollsAllControlsTogether() {
    auto* scrollArea = Control<QScrollArea>(QStringLiteral("scrollArea"));
    mainWindow->resize(300, 200);
    QTRY_VERIFY(scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(scrollArea->verticalScrollBar()->isVisible());

    QWidget* left = Control(QStringLiteral("menuBox"));
    QWidget* right = Control(QStringLiteral("startupSoundBox"));
    const QPoint leftBefore = left->mapTo(mainWindow, QPoint());
    const QPoint rightBefore = right->mapTo(mainWindow, QPoint());
    scrollArea->horizontalScrollBar()->setValue(100);
    scrollArea->verticalScrollBar()->setValue(50);
    QCOMPARE(left->mapTo(mainWindow, QPoint()), leftBefore - QPoint(100, 50));
    QCOMPARE(right->mapTo(mainWindow, QPoint()), rightBefore - QPoint(100, 50));
    QCOMPARE(left->geometry(), QRect(8, 56, 313, 601));

    mainWindow->resize(655, 688);
    QTRY_VERIFY(!scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(!scrollArea->verticalScrollBar()->isVisible());
}

// The window never opens larger than the screen's available area. Where the
// controls do not fit, they scroll: by the wheel, and to the control that Tab
// reaches. (The CTest run window_tests_small_screen shows it at 200 % on a
// 1600x1200 screen; QUIRNEL_TEST_SCREEN_TOO_SMALL says it must scroll there.)
void WindowTest::fitsTheScreen() {
    const QRect available = mainWindow->screen()->availableGeometry();
    QVERIFY2(available.contains(mainWindow->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                            .arg(mainWindow->frameGeometry().x()).arg(mainWindow->frameGeometry().y())
                            .arg(mainWindow->frameGeometry().width()).arg(mainWindow->frameGeometry().height())
                            .arg(available.width()).arg(available.height())));
    auto* scrollArea = Control<QScrollArea>(QStringLiteral("scrollArea"));
    const bool tooSmall = scrollArea->viewport()->height() < scrollArea->widget()->height();
    QCOMPARE(tooSmall, qEnvironmentVariableIsSet("QUIRNEL_TEST_SCREEN_TOO_SMALL"));
    if (tooSmall) {
        // Cut in height only, and a scroll bar's width wider, where the screen allows.
        QVERIFY(scrollArea->verticalScrollBar()->isVisible());
        if (available.width() >= mainWindow->frameGeometry().width() + scrollArea->verticalScrollBar()->width())
            QVERIFY(!scrollArea->horizontalScrollBar()->isVisible());
    } else {
        QVERIFY(!scrollArea->verticalScrollBar()->isVisible());
        mainWindow->resize(mainWindow->width(), 300);  // the rest as on a small screen
        QTRY_VERIFY(scrollArea->verticalScrollBar()->isVisible());
    }

    // The wheel over the controls: each passes it on (Qt hands a wheel event
    // that a control ignores to its parent), and the scrolled area scrolls.
    QScrollBar* bar = scrollArea->verticalScrollBar();
    bar->setValue(0);
    const auto wheel = [](QWidget* over) {
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &event);
        return event.isAccepted();
    };
    for (const char* name : {"mainMenuBox", "captionEdit5", "menuPathLabel", "openOpeningButton", "germanButton", "menuBox"})
        QVERIFY2(!wheel(Control(QString::fromLatin1(name))), name);
    QCOMPARE(bar->value(), 0);
    QVERIFY(wheel(scrollArea->viewport()));
    QVERIFY2(bar->value() > 0, "the wheel did not scroll");

    bar->setValue(0);
    CaptionEdit(1)->setFocus(Qt::TabFocusReason);
    QVERIFY2(TabTo(QStringLiteral("captionEdit20")), qPrintable(FocusName()));
    const QRect shown = QRect(CaptionEdit(20)->mapTo(scrollArea->viewport(), QPoint()), CaptionEdit(20)->size());
    QVERIFY2(scrollArea->viewport()->rect().contains(shown), "the focused caption is scrolled out of view");
}

// A desktop font larger than usual (14 points) grows the window's face and
// its layout with it: no caption is cut, no label, language button or box
// runs into its neighbour or under a box's title, and the window still fits
// the screen's free area, scrolling where it must.
void WindowTest::largerFontGrowsTheLayout() {
    delete mainWindow;
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    QFont larger = before;
    larger.setPointSize(14);
    QApplication::setFont(larger);
    mainWindow = new MainWindow;
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    QVERIFY2(QFontInfo(mainWindow->font()).pixelSize() >= 14, qPrintable(QFontInfo(mainWindow->font()).family()));

    const auto where = [](const QWidget* control) {
        const QRect at = control->geometry();
        return QStringLiteral("%1 at %2,%3 %4x%5").arg(control->objectName()).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    };
    const QWidget* controls = Control<QScrollArea>(QStringLiteral("scrollArea"))->widget();
    for (QWidget* control : controls->findChildren<QWidget*>()) {
        if (!control->isVisible()) continue;
        if (auto* box = qobject_cast<const QGroupBox*>(control->parentWidget()))
            QVERIFY2(control->y() >= box->contentsRect().top(), qPrintable(where(control) + " under the title"));
        if (qobject_cast<QLabel*>(control) || qobject_cast<QRadioButton*>(control) || qobject_cast<QGroupBox*>(control))
            for (const QWidget* sibling : control->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (sibling != control && sibling->isVisible())
                    QVERIFY2(!control->geometry().intersects(sibling->geometry()),
                             qPrintable(where(control) + " overlaps " + where(sibling)));

        const int textHeight = control->fontMetrics().height();
        QString text;
        int room = control->width();
        if (auto* label = qobject_cast<const QLabel*>(control)) {
            QVERIFY2(label->sizeHint().width() <= label->width() && label->sizeHint().height() <= label->height(),
                     qPrintable(where(label)));
        } else if (auto* button = qobject_cast<const QRadioButton*>(control)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text = button->text();
            room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
        } else if (auto* button = qobject_cast<const QToolButton*>(control)) {
            text = QString(button->text()).remove(u'&');
            room -= 4;
        } else if (auto* box = qobject_cast<const QGroupBox*>(control)) {
            text = box->title();
            room -= 16;
        } else if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
            QVERIFY2(edit->height() >= edit->sizeHint().height(), qPrintable(where(edit)));
        }
        QVERIFY2(control->fontMetrics().horizontalAdvance(text) <= room, qPrintable(where(control) + ": " + text));
        if (!text.isEmpty() && !qobject_cast<QGroupBox*>(control))
            QVERIFY2(textHeight <= control->height(), qPrintable(where(control) + ": " + text));
    }

    const QRect available = mainWindow->screen()->availableGeometry();
    QVERIFY2(available.contains(mainWindow->frameGeometry()), qPrintable(where(mainWindow)));
}

void WindowTest::styleIsTheUsersChoice_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("none") << QStringList{"quirnel"} << false;
    QTest::newRow("-style NAME") << QStringList{"quirnel", "-style", "fusion"} << true;
    QTest::newRow("-style=NAME") << QStringList{"quirnel", "-style=fusion"} << true;
    QTest::newRow("--style NAME") << QStringList{"quirnel", "--style", "fusion"} << true;
    QTest::newRow("-style without a name") << QStringList{"quirnel", "-style"} << false;
    QTest::newRow("a file named -style.rco") << QStringList{"quirnel", "-style.rco"} << false;
}

// -style and QT_STYLE_OVERRIDE name the style; without them the window has
// the style its layout was made for. Either way the window's own cues come
// with it. (The CTest run window_tests_fusion sets QT_STYLE_OVERRIDE.)
void WindowTest::styleIsTheUsersChoice() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, chosen);
    const bool overridden = !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments) bytes.push_back(argument.toLocal8Bit());
    std::vector<const char*> argv;
    for (const QByteArray& argument : bytes) argv.push_back(argument.constData());
    QCOMPARE(StyleChosenByUser(static_cast<int>(argv.size()), argv.data()), chosen || overridden);

    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    QVERIFY(style);
#ifdef Q_OS_WIN
    const QString laidOutFor = QStringLiteral("windowsvista");
#else
    const QString laidOutFor = QStringLiteral("windows");
#endif
    const QString expected = overridden ? qEnvironmentVariable("QT_STYLE_OVERRIDE").toLower() : laidOutFor;
    QCOMPARE(style->baseStyle()->name().toLower(), expected);
}
