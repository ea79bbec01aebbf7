#include "catalogue/ProgramSearch.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/CodePages.h"
#include "base/Cp1251.h"
#include "base/HexText.h"

namespace catalogue {

namespace {

// True when Windows-1251 has the character.
bool InCp1251(char32_t c)
{
    return c < 0x80 || base::Cp1251ByteOf(c) != '?';
}

// The plain Latin letter of each of U+00C0..U+017F, '?' for none.
constexpr std::string_view kPlainLatin =
    "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKk?LlLlLlL"
    "lLlNnNnNn???OoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz?";

// An upper-case letter of a block where each upper case precedes its lower
// case, the upper ones on even (or odd) code points.
bool PairedUpper(char32_t c, char32_t first, char32_t last, bool even)
{
    return c >= first && c <= last && (c % 2 == 0) == even;
}

std::string FoldUtf8(const std::string& utf8)
{
    std::string folded;
    folded.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = 0;
        if (!base::DecodeUtf8(utf8, pos, c))
            c = 0xFFFD;
        base::AppendUtf8(folded, SearchFoldUnicode(c));
    }
    return folded;
}

// Every character of the UTF-8 text is in Windows-1251.
bool SpelledInCp1251(const std::string& utf8)
{
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = 0;
        if (!base::DecodeUtf8(utf8, pos, c) || !InCp1251(c))
            return false;
    }
    return true;
}

}  // namespace

std::string SearchFold(const std::string& cp1251)
{
    constexpr char kYo = static_cast<char>(0xB8);  // ё
    constexpr char kYe = static_cast<char>(0xE5);  // е
    std::string folded(cp1251.size(), '\0');
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        const char lower = base::Cp1251ToLower(cp1251[i]);
        folded[i] = lower == kYo ? kYe : lower;
    }
    return folded;
}

char32_t SearchFoldUnicode(char32_t c)
{
    // One fold for the characters both kinds of name hold.
    if (InCp1251(c))
        return base::Cp1251CodePoint(static_cast<unsigned char>(SearchFold(std::string(1, base::Cp1251ByteOf(c)))[0]));
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;  // Latin-1, Greek and Cyrillic capitals
    if (c == 0x130)
        return 'i';  // İ
    if (c == 0x178)
        return 0xFF;  // Ÿ
    if (c == 0x17F)
        return 's';  // ſ
    if (PairedUpper(c, 0x100, 0x137, true) || PairedUpper(c, 0x139, 0x148, false) ||
        PairedUpper(c, 0x14A, 0x177, true) || PairedUpper(c, 0x179, 0x17E, false) ||
        PairedUpper(c, 0x218, 0x21B, true) || PairedUpper(c, 0x460, 0x481, true) ||
        PairedUpper(c, 0x48A, 0x4BF, true) || PairedUpper(c, 0x4C1, 0x4CE, false) || PairedUpper(c, 0x4D0, 0x52F, true))
        return c + 1;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;  // Ѐ, Ѝ
    switch (c) {
    case 0x386: return 0x3AC;
    case 0x388:
    case 0x389:
    case 0x38A: return c + 0x25;
    case 0x38C: return 0x3CC;
    case 0x38E:
    case 0x38F: return c + 0x3F;
    case 0x3C2: return 0x3C3;  // final sigma
    default: return c;
    }
}

std::string SearchShownCp1251(const std::string& utf8)
{
    std::string shown;
    shown.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = 0;
        if (!base::DecodeUtf8(utf8, pos, c))
            shown += '?';
        else if (InCp1251(c))
            shown += base::Cp1251ByteOf(c);
        else if (c >= 0xC0 && c - 0xC0 < kPlainLatin.size())
            shown += kPlainLatin[c - 0xC0];
        else if (c >= 0x218 && c <= 0x21B)
            shown += "SsTt"[c - 0x218];  // Romanian comma-below letters
        else
            shown += '?';
    }
    return shown;
}

std::optional<uint32_t> TypedUid(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    std::string_view digits(text);
    digits = digits.substr(first, text.find_last_not_of(" \t") + 1 - first);
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    if (digits.size() != 8)
        return std::nullopt;
    uint32_t uid = 0;
    for (char c : digits) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        uid = uid << 4 | digit;
    }
    return uid;
}

void ProgramSearch::Folded::Add(const std::string& folded, Entry entry)
{
    starts.push_back(text.size());
    text += folded;
    text += '\n';
    entries.push_back(entry);
}

template <typename Found>
void ProgramSearch::Folded::Scan(const std::string& wanted, Found found) const
{
    // The names are in text order: the one holding a match is found by
    // stepping on from the last one, which a match beyond it never precedes.
    std::size_t name = 0;
    std::size_t at = text.find(wanted);
    while (at != std::string::npos) {
        while (name + 1 < starts.size() && starts[name + 1] <= at)
            ++name;
        found(entries[name]);
        // The next search starts after the name.
        if (name + 1 == starts.size())
            break;
        at = text.find(wanted, starts[name + 1]);
    }
}

ProgramSearch::ProgramSearch(const DiscWalk& walk, const InstallerNamesByPath& installers)
{
    // Programs sharing an installer share its names: each installer's names
    // are held once, with the programs it installs.
    std::unordered_map<std::string, std::size_t> installerAt;
    for (std::size_t l = 0; l < walk.lists.size(); ++l) {
        const WalkList& list = walk.lists[l];
        for (std::size_t p = 0; p < list.programs.size(); ++p) {
            const WalkProgram& program = list.programs[p];
            const std::size_t index = hits_.size();
            cp1251_.Add(SearchFold(program.name), Entry{index, 0});
            hits_.push_back(SearchHit{program.name, list.platform, list.nodeText, list.node, l, p});
            if (!program.installer || installers.find(*program.installer) == installers.end())
                continue;
            const auto [known, added] = installerAt.try_emplace(*program.installer, installers_.size());
            if (added)
                installers_.emplace_back();
            installers_[known->second].programs.push_back(index);
        }
    }
    for (const auto& placed : installerAt) {
        // Named apart: a lambda may not capture a structured binding here.
        const std::size_t at = placed.second;
        const InstallerNames& names = installers.at(placed.first);
        Installer& installer = installers_[at];
        std::vector<std::string> seen;  // folded, so that namesakes in two languages are held once
        const auto add = [&](Folded& into, std::string folded, std::string shown) {
            if (folded.empty() || folded.find('\n') != std::string::npos ||
                std::find(seen.begin(), seen.end(), folded) != seen.end())
                return;
            // A control character in an installer's name shows as a blank.
            std::replace_if(
                shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
            installer.labels.push_back(std::move(shown));
            into.Add(folded, Entry{at, installer.labels.size()});
            seen.push_back(std::move(folded));
        };
        for (const InstallerName& name : names.names) {
            if (!name.utf8)
                add(cp1251_, SearchFold(name.text), name.text);
            else if (SpelledInCp1251(name.text))
                add(cp1251_, SearchFold(base::Utf8ToCp1251(name.text)), base::Utf8ToCp1251(name.text));
            else
                add(unicode_, FoldUtf8(name.text), SearchShownCp1251(name.text));
        }
        for (uint32_t uid : names.uids) {
            installer.labels.push_back("UID " + base::UidText(uid));
            installer.uids.emplace_back(uid, installer.labels.size());
        }
    }
    programInstaller_.assign(hits_.size(), kNoInstaller);
    for (std::size_t i = 0; i < installers_.size(); ++i) {
        for (std::size_t program : installers_[i].programs)
            programInstaller_[program] = i;
    }
}

std::vector<SearchMatch> ProgramSearch::Matches(const std::string& typedUtf8) const
{
    // A text cp1251 cannot spell is in no list name, only in other names.
    std::optional<std::string> cp1251 = base::Utf8ToCp1251(typedUtf8);
    if (base::Cp1251ToUtf8(*cp1251) != typedUtf8)
        cp1251.reset();
    return Matches(cp1251, typedUtf8);
}

std::vector<SearchMatch> ProgramSearch::Matches(const std::optional<std::string>& cp1251, const std::string& utf8) const
{
    std::vector<SearchMatch> matches;
    // No name holds a line break.
    if (utf8.empty() || utf8.find('\n') != std::string::npos)
        return matches;
    FoundPrograms found(hits_.size());
    const auto add = [&](const Entry& entry) {
        if (entry.label == 0) {
            found.Add(entry.owner, 0);
            return;
        }
        for (std::size_t program : installers_[entry.owner].programs)
            found.Add(program, entry.label);
    };
    if (cp1251)
        cp1251_.Scan(SearchFold(*cp1251), add);
    if (!unicode_.text.empty())
        unicode_.Scan(FoldUtf8(utf8), add);
    if (const std::optional<uint32_t> uid = TypedUid(utf8))
        AddUid(*uid, found);
    return Each(found);
}

std::vector<SearchMatch> ProgramSearch::WithUid(uint32_t uid) const
{
    FoundPrograms found(hits_.size());
    AddUid(uid, found);
    return Each(found);
}

void ProgramSearch::AddUid(uint32_t uid, FoundPrograms& found) const
{
    for (const Installer& installer : installers_) {
        for (const auto& [its, label] : installer.uids) {
            if (its == uid) {
                for (std::size_t program : installer.programs)
                    found.Add(program, label);
            }
        }
    }
}

// Each program once, by the first thing that matched it, in walk order.
std::vector<SearchMatch> ProgramSearch::Each(const FoundPrograms& found) const
{
    std::vector<SearchMatch> matches;
    matches.reserve(found.count);
    for (std::size_t program = 0; program < found.first.size() && matches.size() < found.count; ++program) {
        const std::size_t label = found.first[program];
        if (label == FoundPrograms::kNone)
            continue;
        const std::string* matched = label == 0 ? nullptr : &installers_[programInstaller_[program]].labels[label - 1];
        matches.push_back(SearchMatch{&hits_[program], matched});
    }
    return matches;
}

}  // namespace catalogue
