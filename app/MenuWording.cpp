#include "app/MenuWording.h"

#include <stdexcept>

#include <QStringList>

#include "app/MenuEdit.h"

QString EditionName(const menutext::LanguageProfile& profile) {
    return profile.language == menutext::Language::German ? QStringLiteral("German") : QStringLiteral("English");
}

QString SlotsText(const std::vector<int>& numbersOfSlots) {
    if (numbersOfSlots.size() == menutext::SlotCount) return QStringLiteral("all twenty slots");
    QStringList numbers;
    for (int slot : numbersOfSlots) numbers << QString::number(slot);
    if (numbers.size() == 1) return QStringLiteral("slot ") + numbers.front();
    const QString last = numbers.takeLast();
    return QStringLiteral("slots ") + numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString NotOfTheEdition(const QString& path, const menutext::LanguageProfile& profile,
                        const std::vector<int>& slotsNotFitting) {
    return path + QStringLiteral(" is not a topmenu_plugin.rco of the ") + EditionName(profile) +
           QStringLiteral(" edition: the texts of ") + SlotsText(slotsNotFitting) +
           QStringLiteral(" do not fill their places as that edition's texts do.");
}

QString OtherEditionText(const menutext::LanguageProfile& other, bool otherEditionFits) {
    return (otherEditionFits ? QStringLiteral("It is one of the %1 edition. Load it as %1?")
                             : QStringLiteral("It is not one of the %1 edition either."))
        .arg(EditionName(other));
}

std::string MenuBytes(const TMenuEdit* edit) {
    const QString text = edit->text();
    for (QChar character : text)
        if (!IsMenuCharacter(character))
            throw std::runtime_error("Nothing was written: the text in " + edit->accessibleName().toStdString() +
                                     " has a character outside ISO 8859-1");
    return text.toLatin1().toStdString();
}
