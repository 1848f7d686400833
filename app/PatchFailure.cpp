/*
 * Recognises, by their dynamic type, the two menutext errors that leave the file other than as
 * loaded, and words the box for each.
 */
#include "app/PatchFailure.h"

#include <QString>

#include "app/MessageBoxes.h"
#include "menutext/MenuFile.h"

bool LeftTheFileOtherThanLoaded(const std::exception& error) {
    return dynamic_cast<const menutext::FileChangedError*>(&error) ||
           dynamic_cast<const menutext::PartlyPatchedError*>(&error);
}

void ShowFileOtherThanLoaded(QWidget* over, const std::exception& error) {
    const QString why = ErrorBoxText(QString::fromUtf8(error.what())) + QStringLiteral("\n\n");
    // A changed file was not written, so a warning is enough. A patch written in part gets the
    // error box.
    if (dynamic_cast<const menutext::FileChangedError*>(&error))
        ShowWarning(over, why + QStringLiteral("Load the file again to see what it holds now, then patch it."));
    else
        ShowErrorBox(over, why + QStringLiteral("Part of the patch may be in the file now: load it again to see what "
                                                "it holds, then patch it."));
}
