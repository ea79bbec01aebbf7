#include "installers/Languages.h"

#include <array>
#include <string_view>

#include "base/CodePages.h"

namespace installers {

namespace {

struct Language {
    uint16_t code;
    const char* shortCode;
    const char* locale;
    int codePage;
};

// Codes 1..0x62 of the handhelds' language enumeration.
constexpr Language kLanguages[] = {
    {0x01, "EN", "en_GB", 1252}, {0x02, "FR", "fr_FR", 1252}, {0x03, "GE", "de_DE", 1252},  {0x04, "SP", "es_ES", 1252},
    {0x05, "IT", "it_IT", 1252}, {0x06, "SW", "sv_SE", 1252}, {0x07, "DA", "da_DK", 1252},  {0x08, "NO", "nb_NO", 1252},
    {0x09, "FI", "fi_FI", 1252}, {0x0A, "AM", "en_US", 1252}, {0x0B, "SF", "fr_CH", 1252},  {0x0C, "SG", "de_CH", 1252},
    {0x0D, "PO", "pt_PT", 1252}, {0x0E, "TU", "tr_TR", 1254}, {0x0F, "IC", "is_IS", 1252},  {0x10, "RU", "ru_RU", 1251},
    {0x11, "HU", "hu_HU", 1250}, {0x12, "DU", "nl_NL", 1252}, {0x13, "BL", "nl_BE", 1252},  {0x14, "AU", "en_AU", 1252},
    {0x15, "BF", "fr_BE", 1252}, {0x16, "AS", "de_AT", 1252}, {0x17, "NZ", "en_NZ", 1252},  {0x18, "IF", "fr", 1252},
    {0x19, "CS", "cs_CZ", 1250}, {0x1A, "SK", "sk_SK", 1250}, {0x1B, "PL", "pl_PL", 1250},  {0x1C, "SL", "sl_SI", 1250},
    {0x1D, "TC", "zh_TW", 1252}, {0x1E, "HK", "zh_HK", 1252}, {0x1F, "ZH", "zh_CN", 1252},  {0x20, "JA", "ja_JP", 1252},
    {0x21, "TH", "th_TH", 1252}, {0x22, "AF", "af_ZA", 1252}, {0x23, "SQ", "sq_AL", 1250},  {0x24, "AH", "am_ET", 1252},
    {0x25, "AR", "ar", 1252},    {0x26, "HY", "hy_AM", 1252}, {0x27, "TL", "fil_PH", 1252}, {0x28, "BE", "be_BY", 1251},
    {0x29, "BN", "bn", 1252},    {0x2A, "BG", "bg_BG", 1251}, {0x2B, "MY", "my_MM", 1252},  {0x2C, "CA", "ca_ES", 1252},
    {0x2D, "HR", "hr_HR", 1250}, {0x2E, "CE", "en_CA", 1252}, {0x2F, "IE", "en", 1252},     {0x30, "SA", "en_ZA", 1252},
    {0x31, "ET", "et_EE", 1257}, {0x32, "FA", "fa_IR", 1252}, {0x33, "CF", "fr_CA", 1252},  {0x34, "GD", "gd_GB", 1252},
    {0x35, "KA", "ka_GE", 1252}, {0x36, "EL", "el_GR", 1253}, {0x37, "CG", "el_CY", 1253},  {0x38, "GU", "gu_IN", 1252},
    {0x39, "HE", "he_IL", 1252}, {0x3A, "HI", "hi_IN", 1252}, {0x3B, "IN", "id_ID", 1252},  {0x3C, "GA", "ga_IE", 1252},
    {0x3D, "SZ", "it_CH", 1252}, {0x3E, "KN", "kn_IN", 1252}, {0x3F, "KK", "kk_KZ", 1251},  {0x40, "KM", "km_KH", 1252},
    {0x41, "KO", "ko_KR", 1252}, {0x42, "LO", "lo_LA", 1252}, {0x43, "LV", "lv_LV", 1257},  {0x44, "LT", "lt_LT", 1257},
    {0x45, "MK", "mk_MK", 1251}, {0x46, "MS", "ms_MY", 1252}, {0x47, "ML", "ml_IN", 1252},  {0x48, "MR", "mr_IN", 1252},
    {0x49, "MO", "ro_MD", 1250}, {0x4A, "MN", "mn_MN", 1251}, {0x4B, "NN", "nn_NO", 1252},  {0x4C, "BP", "pt_BR", 1252},
    {0x4D, "PA", "pa", 1252},    {0x4E, "RO", "ro_RO", 1250}, {0x4F, "SR", "sr", 1251},     {0x50, "SI", "si_LK", 1252},
    {0x51, "SO", "so_SO", 1252}, {0x52, "OS", "es", 1252},    {0x53, "LS", "es_419", 1252}, {0x54, "SH", "sw", 1252},
    {0x55, "FS", "sv_FI", 1252}, {0x57, "TA", "ta_IN", 1252}, {0x58, "TE", "te_IN", 1252},  {0x59, "BO", "bo", 1252},
    {0x5A, "TI", "ti", 1252},    {0x5B, "CT", "tr_CY", 1254}, {0x5C, "TK", "tk_TM", 1252},  {0x5D, "UK", "uk_UA", 1251},
    {0x5E, "UR", "ur", 1252},    {0x60, "VI", "vi_VN", 1252}, {0x61, "CY", "cy_GB", 1252},  {0x62, "ZU", "zu_ZA", 1252},
};

const Language* Find(uint16_t code)
{
    for (const Language& language : kLanguages)
        if (language.code == code)
            return &language;
    return nullptr;
}

constexpr char32_t kReplacement = 0xFFFD;

std::string Utf16ToUtf8(const std::string& bytes)
{
    std::string out;
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) {
        return static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    };
    for (size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            base::AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            base::AppendUtf8(out, kReplacement);
        } else {
            base::AppendUtf8(out, u);
        }
    }
    if (bytes.size() % 2 != 0)
        base::AppendUtf8(out, kReplacement);
    return out;
}

base::CodePage WindowsCodePage(int number)
{
    switch (number) {
    case 1250: return base::CodePage::Cp1250;
    case 1251: return base::CodePage::Cp1251;
    case 1253: return base::CodePage::Cp1253;
    case 1254: return base::CodePage::Cp1254;
    case 1257: return base::CodePage::Cp1257;
    default: return base::CodePage::Cp1252;
    }
}

// A byte its code page leaves unassigned shows as the replacement character
// rather than as a control character.
std::string NameToUtf8(const std::string& bytes, base::CodePage page)
{
    const std::u16string text = DecodeCodePage(bytes, page);
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t c : text)
        base::AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kReplacement : c);
    return out;
}

}  // namespace

std::string LanguageShortCode(uint16_t language)
{
    const Language* found = Find(language);
    return found ? found->shortCode : "";
}

std::string LanguageLocale(uint16_t language)
{
    const Language* found = Find(language);
    return found ? found->locale : "";
}

std::vector<uint16_t> LanguagesOfLocale(const std::string& locale)
{
    // "en-gb.UTF-8@euro" -> "en_GB": the language in lower case, the region in upper.
    std::string wanted;
    bool region = false;
    for (const char c : locale.substr(0, locale.find_first_of(".@"))) {
        if (c == '-' || c == '_') {
            region = true;
            wanted += '_';
        } else {
            const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            wanted += region && lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
        }
    }
    const std::string_view language = std::string_view(wanted).substr(0, wanted.find('_'));
    std::vector<uint16_t> exact;
    std::vector<uint16_t> same;
    if (language.empty())
        return exact;
    for (const Language& l : kLanguages) {
        const std::string_view known = l.locale;
        if (known == wanted)
            exact.push_back(l.code);
        else if (known.substr(0, known.find('_')) == language)
            same.push_back(l.code);
    }
    exact.insert(exact.end(), same.begin(), same.end());
    return exact;
}

int LanguageCodePage(uint16_t language)
{
    const Language* found = Find(language);
    return found ? found->codePage : 1252;
}

std::string ToUtf8(const Text& text, uint16_t language)
{
    if (text.utf16)
        return Utf16ToUtf8(text.bytes);
    return NameToUtf8(text.bytes, WindowsCodePage(LanguageCodePage(language)));
}

}  // namespace installers
