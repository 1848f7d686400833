#include "backups/RestoreList.h"

#include <algorithm>
#include <string>

namespace backups {

namespace {

bool IsVagName(const std::filesystem::path& fileName) {
    const std::u8string extension = fileName.extension().u8string();
    std::string lower(extension.begin(), extension.end());
    std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower == ".vag";
}

}  // namespace

RestoreList ListRestoreCandidates(const std::vector<std::filesystem::path>& chosen,
                                  const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> origins;
    for (const std::filesystem::path& file : chosen) origins.push_back(file.empty() ? file : OriginPath(file));
    std::vector<RestoreCandidate> own, vags, elsewhere;
    for (BackupEntry& entry : ListAllBackups(folder)) {  // the most recently kept first
        std::optional<std::size_t> from, named;
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            if (chosen[i].empty()) continue;
            if (!from && entry.record && SameOrigin(entry.record->origin, origins[i])) from = i;
            if (!named && chosen[i].filename() == entry.fileName) named = i;
        }
        if (from)
            own.push_back({std::move(entry), CopySource::ChosenFile, chosen[*from], from});
        else if (IsVagName(entry.fileName) && entry.record) {
            const std::filesystem::path origin = entry.record->origin;
            vags.push_back({std::move(entry), CopySource::OwnFile, origin, std::nullopt});
        } else if (named)
            elsewhere.push_back({std::move(entry), CopySource::ElsewhereOrUnknown, chosen[*named], named});
    }
    RestoreList list;
    list.copies = std::move(own);
    list.copies.insert(list.copies.end(), vags.begin(), vags.end());
    list.copies.insert(list.copies.end(), elsewhere.begin(), elsewhere.end());
    if (!list.copies.empty() && list.copies.front().source == CopySource::ChosenFile) list.preselected = 0;
    return list;
}

RestoreList ListRestoreCandidates(const std::filesystem::path& file, const std::filesystem::path& folder) {
    RestoreList list = ListRestoreCandidates(std::vector<std::filesystem::path>{file}, folder);
    std::erase_if(list.copies, [&](const RestoreCandidate& copy) {
        return copy.source == CopySource::OwnFile && copy.entry.fileName != file.filename();
    });
    for (RestoreCandidate& copy : list.copies)
        if (copy.source == CopySource::OwnFile) copy = {std::move(copy.entry), CopySource::ElsewhereOrUnknown, file, 0};
    return list;
}

}  // namespace backups
