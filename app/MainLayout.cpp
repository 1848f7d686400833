#include "app/MainLayout.h"

#include <algorithm>
#include <vector>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Controls.h"
#include "app/LayoutScale.h"
#include "app/MenuEdit.h"
#include "app/WindowControls.h"
#if QUIRNEL_SOUND
#include "app/SoundPanel.h"
#endif

namespace {

// The sizes below are in pixels of the 11-pixel face the layout was made for.

// One control of a column, or a row of them, with the space above it.
struct Stacked {
    int spaceAbove = 0;
    QWidget* control = nullptr;
    QLayout* row = nullptr;  // in place of a control
    Qt::Alignment alignment = {};
};

// A language button: where the next one starts, and its own width.
struct LanguageColumn {
    QRadioButton* button;
    int step;
    int width;
};

// A group box of captions: the space above it, and its height.
struct CaptionBox {
    QGroupBox* box;
    int spaceAbove;
    int height;
};

class TMainLayout {
public:
    explicit TMainLayout(const TWindowControls& window) : w(window), scale(window.controls->font()) {}

    void LayOutLanguageBox() const {
        const LanguageColumn columns[] = {{.button = w.englishButton, .step = 72, .width = 57},
                                          {.button = w.germanButton, .step = 72, .width = 57},
                                          {.button = w.portugueseButton, .step = 96, .width = 73},
                                          {.button = w.spanishButton, .step = 57, .width = 57}};
        auto* languages = new QGridLayout;
        languages->setSpacing(0);
        int column = 0;
        for (const LanguageColumn& place : columns) {
            place.button->setFixedWidth(RadioButtonWidth(place.button, scale(place.width)));
            scale.SetHeight(place.button, 17);
            languages->setColumnMinimumWidth(column, scale(place.step));
            languages->addWidget(place.button, 0, column++, Qt::AlignLeft | Qt::AlignTop);
        }
        languages->setColumnStretch(column, 1);
        scale.Fill(w.languageBox, languages, {8, 16, 8, 8}, {313, 41});
        // A last button wider than its place (a face wider than planned, as under
        // Wine) takes room from the box's right margin before it widens the box.
        QMargins margins = languages->contentsMargins();
        margins.setRight(std::max(0, margins.right() - (w.spanishButton->minimumWidth() - scale(57))));
        languages->setContentsMargins(margins);
    }

    void LayOutMenuBox() const {
        const CaptionBox boxes[] = {{.box = w.miscBox, .spaceAbove = 7, .height = 84},
                                    {.box = w.mainMenuBox, .spaceAbove = 2, .height = 129},
                                    {.box = w.settingsMenuBox, .spaceAbove = 1, .height = 238},
                                    {.box = w.gameMenuBox, .spaceAbove = 2, .height = 62}};
        std::vector<Stacked> stack{{.row = PathRow(w.menuPathLabel, w.menuPathField, w.openMenuButton)}};
        for (const CaptionBox& place : boxes) {
            auto* edits = new QVBoxLayout;
            edits->setSpacing(scale(1));
            for (TMenuEdit* edit : w.captionEdits)
                if (edit->parentWidget() == place.box) {
                    scale.SetHeight(edit, 21);
                    edits->addWidget(edit);
                }
            edits->addStretch();
            scale.Fill(place.box, edits, {8, 14, 8, 5}, {297, place.height});
            stack.push_back({.spaceAbove = place.spaceAbove, .control = place.box});
        }
        FitButton(w.patchButton, 33);
        stack.push_back({.spaceAbove = 2, .control = w.patchButton});
        scale.Fill(w.menuBox, Column(stack), {8, 16, 8, 8}, {313, 601});
    }

    void LayOutSoundBox() const {
        FitText(w.openingPathLabel, {126, 13});
        QLayout* pathRow = PathRow(nullptr, w.openingPathField, w.openOpeningButton);
        // The log takes the box's room, whatever it holds.
        w.progressLog->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        auto* logBox = new QVBoxLayout;
        logBox->addWidget(w.progressLog);
        scale.Fill(w.progressBox, logBox, {8, 16, 8, 8}, {297, 177});
        FitButton(w.extractButton, 22);
        FitButton(w.insertButton, 22);
        scale.Fill(w.startupSoundBox,
                   Column({{.control = w.openingPathLabel, .alignment = Qt::AlignLeft},
                           {.spaceAbove = 3, .row = pathRow},
                           {.spaceAbove = 7, .control = w.progressBox},
                           {.spaceAbove = 7, .control = w.extractButton},
                           {.spaceAbove = 2, .control = w.insertButton}}),
                   {8, 24, 8, 11}, {313, 305});
    }

    // Two columns of boxes; the controls are as large as they need, and the
    // scroll area shows what the window has room for.
    void LayOutColumns() const {
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        for (QVBoxLayout* boxes : {left, right}) boxes->setSpacing(scale(7));
        left->addWidget(w.languageBox);
        left->addWidget(w.menuBox);
        right->addWidget(w.startupSoundBox);
        if (w.soundPanel) right->addWidget(w.soundPanel);
        for (QVBoxLayout* boxes : {left, right}) boxes->addStretch();
        auto* columns = new QHBoxLayout(w.controls);
        columns->setContentsMargins(scale(8), scale(8), 0, 0);
        columns->setSpacing(scale(7));
        columns->addLayout(left);
        columns->addLayout(right);
        columns->setSizeConstraint(QLayout::SetFixedSize);
        columns->activate();
    }

private:
    // The controls one under another, from the top.
    QVBoxLayout* Column(const std::vector<Stacked>& stack) const {
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        for (const Stacked& item : stack) {
            if (item.spaceAbove > 0) column->addSpacing(scale(item.spaceAbove));
            if (item.row)
                column->addLayout(item.row);
            else
                column->addWidget(item.control, 0, item.alignment);
        }
        column->addStretch();
        return column;
    }

    // A path field from its label (or the box's edge) to the "..." button. A
    // path field and its button share a pixel, as they always have.
    QLayout* PathRow(QLabel* label, QLineEdit* field, QToolButton* button) const {
        auto* row = new QGridLayout;
        row->setSpacing(0);
        int fieldStart = 0;
        if (label) {
            FitText(label, {25, 13});
            fieldStart = std::max(scale(32), label->width() + scale(4));
            row->setColumnMinimumWidth(0, fieldStart);
            row->addWidget(label, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
        }
        scale.SetHeight(field, 17);
        FitButton(button, 17);
        row->setColumnMinimumWidth(1, scale(272) - fieldStart);
        row->setColumnMinimumWidth(2, scale(1));
        row->setColumnMinimumWidth(3, scale(22));
        row->setColumnStretch(4, 1);
        row->addWidget(field, 0, 1, 1, 2);
        row->addWidget(button, 0, 2, 1, 2);
        return row;
    }

    void FitText(QLabel* label, QSize made) const { label->setFixedSize(label->sizeHint().expandedTo(scale(made))); }

    // A button as wide as its place, and never narrower than its caption.
    void FitButton(QToolButton* button, int height) const {
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        scale.SetHeight(button, height);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&')) +
                                scale(8));
    }

    const TWindowControls& w;
    const TLayoutScale scale;
};

}  // namespace

void LayOutWindow(const TWindowControls& window) {
    const TMainLayout layout(window);
    layout.LayOutLanguageBox();
    layout.LayOutMenuBox();
    layout.LayOutSoundBox();
    layout.LayOutColumns();
}
