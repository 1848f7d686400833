// Contrast: a visible focus, and a window legible in a dark palette.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

#include <cmath>

#include "app/Contrast.h"
#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "WindowTest.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

namespace {

// Dark palettes as desktops give them: dark backgrounds and light text, with
// the 3D shades (Light, Midlight, Dark, Mid, Shadow) either left as a light
// palette has them or made from the dark button colour, as QPalette makes
// them from one colour.
enum class Shades { Light, Dark };
QPalette DarkPalette(QPalette palette, Shades shades) {
    if (shades == Shades::Dark) palette = QPalette(QColor(0x35, 0x35, 0x35), QColor(0x2d, 0x2d, 0x2d));
    const auto set = [&palette](QPalette::ColorRole role, const char* colour, const char* disabled = nullptr) {
        palette.setColor(role, QColor(QString::fromLatin1(colour)));
        if (disabled) palette.setColor(QPalette::Disabled, role, QColor(QString::fromLatin1(disabled)));
    };
    set(QPalette::Window, "#2d2d2d");
    set(QPalette::WindowText, "#eeeeee", "#7a7a7a");
    set(QPalette::Base, "#1e1e1e");
    set(QPalette::AlternateBase, "#262626");
    set(QPalette::Text, "#eeeeee", "#7a7a7a");
    set(QPalette::Button, "#353535");
    set(QPalette::ButtonText, "#eeeeee", "#7a7a7a");
    set(QPalette::Highlight, "#2f65ca");
    set(QPalette::HighlightedText, "#ffffff");
    set(QPalette::ToolTipBase, "#3a3a3a");
    set(QPalette::ToolTipText, "#eeeeee");
    return palette;
}

// The application's palette for as long as it lives. Qt passes a new palette
// on to the widgets only while its event loop runs (exec), which Qt Test's
// does not: the window is made again under it, as a program starts in it.
class PaletteScope {
public:
    PaletteScope(const QPalette& palette, MainWindow*& mainWindow) : before_(QApplication::palette()) {
        QApplication::setPalette(palette);
        delete mainWindow;
        mainWindow = new MainWindow;
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    }
    ~PaletteScope() { QApplication::setPalette(before_); }

private:
    QPalette before_;
};

// The highest contrast ratio (WCAG) of a pixel of the area against the colour.
double MaxContrast(const QImage& image, const QRect& area, const QColor& against) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double background = luminance(against);
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double pixel = luminance(image.pixelColor(x, y));
            best = std::max(best, (std::max(pixel, background) + 0.05) / (std::min(pixel, background) + 0.05));
        }
    return best;
}

// The pixels that differ between two images of the same size, as a mask.
QList<QPoint> ChangedPixels(const QImage& before, const QImage& after) {
    QList<QPoint> changed;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) changed << QPoint(x, y);
    return changed;
}

}  // namespace

// Every control a user acts on shows where the focus is, in a light and a dark
// palette: the pixels that the focus changes stand out from the background at
// 3:1 or more (WCAG's minimum for a control's outline).
void WindowTest::focusIsVisible_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("palette");  // 0 light, 1 dark with light 3D shades, 2 dark
    QStringList names{"englishButton", "openMenuButton", "captionEdit1", "patchButton", "openingPathField", "openOpeningButton", "progressLog",
                      "extractButton", "insertButton"};
#if QUIRNEL_SOUND
    names << "playButton";
#endif
    for (int palette : {0, 1, 2})
        for (const QString& name : names)
            QTest::addRow("%s, %s", qPrintable(name), palette == 0 ? "light" : palette == 1 ? "dark, light shades" : "dark")
                << name << palette;
}

void WindowTest::focusIsVisible() {
    QFETCH(QString, name);
    QFETCH(int, palette);
    const QPalette light = QApplication::palette();
    const PaletteScope scope(palette == 0 ? light : DarkPalette(light, palette == 1 ? Shades::Light : Shades::Dark), mainWindow);
    // Enabled, as a load and a chosen opening file leave them; Play by hand,
    // as these tests have no audio output.
    const auto menuPath = *folder / "topmenu_plugin.rco";
    WriteAll(menuPath, FullMenuFile(ProfileFor(Language::English)).bytes);
    Click(QStringLiteral("englishButton"));
    LoadMenuFile(menuPath);
    ChooseOpeningFile(*folder / "opening_plugin.rco");
    answers->Take();
    QWidget* control = Control(name);
    control->setEnabled(true);
    QVERIFY(MainWindowActive());
    QWidget* painted = qobject_cast<QPlainTextEdit*>(control) ? static_cast<QPlainTextEdit*>(control)->viewport() : control;

    // Reached by Tab, as styles show the focus only after a key moved it.
    QVERIFY2(TabTo(name), qPrintable(FocusName()));
    const QImage focused = painted->grab().toImage();
    Press(Qt::Key_Tab);
    QVERIFY(!control->hasFocus());
    const QImage plain = painted->grab().toImage();
    // An edit's own cursor and selection change pixels too: its frame is
    // its outermost pixel.
    const bool edit = qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control);
    const QRect inner = focused.rect().adjusted(1, 1, -1, -1);
    const QColor background = control->palette().color(edit ? QPalette::Base : QPalette::Window);
    double best = 1;
    int changed = 0;
    for (const QPoint& pixel : ChangedPixels(plain, focused)) {
        if (edit && inner.contains(pixel)) continue;
        ++changed;
        best = std::max(best, MaxContrast(focused, QRect(pixel, QSize(1, 1)), background));
    }
    QVERIFY2(changed >= 8, qPrintable(QStringLiteral("%1 pixels show the focus").arg(changed)));
    QVERIFY2(best >= 3, qPrintable(QStringLiteral("contrast %1").arg(best)));
}

// In a dark palette the enabled language buttons' circles are not fainter
// than the disabled ones', and the log's text reads on its background.
// The cues' colours are chosen by this ratio; the thresholds 3 and 4.5 are
// where a colour is taken or passed over, so values near them are checked.
void WindowTest::contrastRatioAsWcagDefinesIt_data() {
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("the same grey") << QColor(0x80, 0x80, 0x80) << QColor(0x80, 0x80, 0x80);
    QTest::newRow("grey 118 on white, just over 4.5") << QColor(118, 118, 118) << QColor(Qt::white);
    QTest::newRow("grey 119 on white, just under 4.5") << QColor(119, 119, 119) << QColor(Qt::white);
    QTest::newRow("Windows' highlight on white") << QColor(0x00, 0x78, 0xd7) << QColor(Qt::white);
    QTest::newRow("a dark palette's window and text") << QColor(0x35, 0x35, 0x35) << QColor(0xee, 0xee, 0xee);
    QTest::newRow("red on green, the order swapped") << QColor(0, 0x80, 0) << QColor(0xff, 0, 0);
    QTest::newRow("the darkest linear step") << QColor(10, 10, 10) << QColor(11, 11, 11);
}

void WindowTest::contrastRatioAsWcagDefinesIt() {
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    // MaxContrast measures a one-pixel image with the formula written out.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixelColor(0, 0, first);
    const double expected = MaxContrast(pixel, pixel.rect(), second);
    // MaxContrast reads the channels as floats: agreement to six places.
    QVERIFY2(std::abs(ContrastRatio(first, second) - expected) < 1e-6 * expected,
             qPrintable(QStringLiteral("%1 against %2").arg(ContrastRatio(first, second)).arg(expected)));
    QCOMPARE(ContrastRatio(first, second), ContrastRatio(second, first));
}

void WindowTest::legibleInADarkPalette_data() {
    QTest::addColumn<bool>("lightShades");
    QTest::newRow("3D shades left light") << true;
    QTest::newRow("3D shades dark") << false;
}

void WindowTest::legibleInADarkPalette() {
    QFETCH(bool, lightShades);
    const PaletteScope palette(DarkPalette(QApplication::palette(), lightShades ? Shades::Light : Shades::Dark), mainWindow);
    QCOMPARE(Control(QStringLiteral("englishButton"))->palette().color(QPalette::Window), QColor(0x2d, 0x2d, 0x2d));
    const auto circle = [this](const char* name) {
        auto* button = Control<QRadioButton>(QString::fromLatin1(name));
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        return MaxContrast(button->grab().toImage(), indicator, button->palette().color(QPalette::Window));
    };
    const double enabled = circle("englishButton"), disabled = circle("portugueseButton");
    QVERIFY2(enabled >= 3 && enabled >= disabled,
             qPrintable(QStringLiteral("enabled %1, disabled %2").arg(enabled).arg(disabled)));
    Click(QStringLiteral("germanButton"));
    QVERIFY2(circle("germanButton") >= 3, qPrintable(QString::number(circle("germanButton"))));

    ChooseOpeningFile(*folder / "missing.rco");
    answers->Take();
    Click(QStringLiteral("extractButton"));  // a line in the log
    auto* log = Control<QPlainTextEdit>(QStringLiteral("progressLog"));
    const QImage image = log->viewport()->grab().toImage();
    const QColor background = image.pixelColor(image.width() - 2, image.height() - 2);
    QCOMPARE(background.rgb(), log->palette().color(QPalette::Base).rgb());
    QVERIFY2(MaxContrast(image, image.rect(), background) >= 4.5, qPrintable(background.name()));
    QVERIFY(background.rgb() != QApplication::palette().color(QPalette::Base).rgb());  // still a shade of its own
}
