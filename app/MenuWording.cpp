/*
 * Wraps the menutext wording layer for the window, converting each std::string to QString and
 * back. MenuBytes turns an edit's text into the menu file's 8-bit characters.
 */
#include "app/MenuWording.h"

#include <stdexcept>

#include "app/MenuEdit.h"
#include "menutext/EditionWording.h"

QString EditionName(const menutext::LanguageProfile& profile) {
    return QString::fromStdString(menutext::EditionName(profile));
}

QString SlotsText(const std::vector<int>& numbersOfSlots) {
    return QString::fromStdString(menutext::SlotsText(numbersOfSlots));
}

QString NotOfTheEdition(const QString& path, const menutext::LanguageProfile& profile,
                        const std::vector<int>& slotsNotFitting) {
    return QString::fromStdString(menutext::NotOfTheEdition(path.toStdString(), profile, slotsNotFitting));
}

QString OtherEditionText(const menutext::LanguageProfile& other, bool otherEditionFits) {
    // The qualified ::EditionName stops argument-dependent lookup from also finding
    // menutext::EditionName, which takes the same profile and would make the call ambiguous.
    return (otherEditionFits ? QStringLiteral("It is one of the %1 edition. Load it as %1?")
                             : QStringLiteral("It is not one of the %1 edition either."))
        .arg(::EditionName(other));
}

std::string MenuBytes(const TMenuEdit* edit) {
    const QString text = edit->text();
    // Every character is checked before toLatin1, because that conversion would not fail on one
    // outside ISO 8859-1. IsMenuCharacter also refuses 0, which would end the string in the file.
    for (QChar character : text)
        if (!IsMenuCharacter(character))
            throw std::runtime_error("Nothing was written: the text in " + edit->accessibleName().toStdString() +
                                     " has a character outside ISO 8859-1");
    return text.toLatin1().toStdString();
}
