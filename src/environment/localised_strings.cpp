/*
 * Maps primary language identifiers to names, and picks once per process which item of a package's
 * language table supplies localised text. GetSysLangName turns the stored primary id into a name
 * through kLanguageNameTable. The first GetLangText call looks that name up with FindLangItem,
 * falls back to English, and caches the item. Later calls reuse that item until
 * ResetChosenLanguageItem. The charset, font size and font name getters read their keys from that
 * cached item.
 */
#include "environment/localised_strings.h"

#include "package/file_info.h"
#include "util/lists.h"
#include "util/run_ui.h"
#include "util/switches.h"

namespace zelkor {

const char* const kLanguageNameTable =
    "|AFRIKAANS=54|ALBANIAN=28|ARABIC=01|BASQUE=45|BELARUSIAN=35|BULGARIAN=02|CATALAN=03"
    "|CHINESE=04|CROATIAN=26|CZECH=05|DANISH=06|DUTCH=19|ENGLISH=09|ESTONIAN=37"
    "|FAEROESE=56|FARSI=41|FINNISH=11|FRENCH=12|GERMAN=07|GREEK=08|HEBREW=13|HUNGARIAN=14"
    "|ICELANDIC=15|INDONESIAN=33|ITALIAN=16|JAPANESE=17|KOREAN=18|LATVIAN=38"
    "|LITHUANIAN=39|NORWEGIAN=20|POLISH=21|PORTUGUESE=22|ROMANIAN=24|RUSSIAN=25"
    "|SERBIAN=26|SLOVAK=27|SLOVENIAN=36|SPANISH=10|SWEDISH=29|THAI=30|TURKISH=31"
    "|UKRAINIAN=34|VIETNAMESE=42|";

namespace {

// Process-wide: the primary language at start, and the item chosen by the
// first lookup ("" not chosen yet, "*" none).
int primaryLanguageId = 9;
Text chosenLanguageItem;

// Only emptiness is checked, so the first table looked up decides for every later call, whatever
// table those calls pass.
const Text& ChosenLanguageItem(const Text& languageTable) {
    if (chosenLanguageItem.empty()) {
        chosenLanguageItem = FindLangItem(languageTable, GetSysLangName());
        if (chosenLanguageItem == "*") chosenLanguageItem = FindLangItem(languageTable, "English");
    }
    return chosenLanguageItem;
}

int LangInt(const TGFileInfo& info, const char* key, int defaultValue) {
    int64_t value = 0;
    // A missing or non-numeric value gives the default; for example, FontSize falls back to 8.
    if (!ParseSwitchInt(TrimControl(info.GetLangText(key, "")), value)) return defaultValue;
    return int(value);
}

} // namespace

Text LangIdToName(int id) {
    if (id < 0) return Text();
    // Two digits with a leading zero: 9 becomes "09", which matches ENGLISH. A shared number such
    // as 26 returns the first entry, CROATIAN. Names hold no digits, so only the number part can
    // match.
    const Text digits = PadLeft(IntToText(id), 2, '0');
    for (int i = 0, count = ListItemCount(kLanguageNameTable); i < count; ++i) {
        const Text entry = ListItem(kLanguageNameTable, i, "");
        if (entry.find(digits) != Text::npos) return TrimControl(TextBefore(entry, "="));
    }
    return Text();
}

void SetPrimaryLanguageId(int id) {
    primaryLanguageId = id;
}

int PrimaryLanguageIdFromLocale(uint32_t localeId) {
    // The low 10 bits hold the primary language: 0x0409 gives 9, and 0x0407 gives 7.
    if (localeId == 0 || (localeId & 0xFFFF) == 0) return 9;
    return int(localeId & 0x3FF);
}

Text GetSysLangName() {
    return LangIdToName(primaryLanguageId);
}

Text FindLangItem(const Text& languageTable, const Text& name) {
    const Text wanted = UpperCaseAscii(TrimControl(name));
    const int count = ListItemCount(languageTable);
    for (int i = 0; i < count; ++i) {
        const Text item = ListItem(languageTable, i, "");
        if (UpperCaseAscii(TrimControl(ListItem(item, 0, ""))) == wanted) return item;
    }
    // A one-item table's item is used even when its name does not match.
    if (count == 1) return ListItem(languageTable, 0, "*");
    return "*";
}

void ResetChosenLanguageItem() {
    chosenLanguageItem.clear();
}

Text TGFileInfo::GetLangText(const Text& key, const Text& defaultValue) const {
    const Text& item = ChosenLanguageItem(languageTable_);
    // Covers both the "*" marker and an empty item.
    if (item.size() <= 1) return defaultValue;
    return ListValue(item, key, defaultValue);
}

Text TGFileInfo::GetLangText(const char* key, const char* defaultValue) const {
    return GetLangText(Text(key), Text(defaultValue));
}

int TGFileInfo::GetLangCharset() const {
    return LangInt(*this, "Charset", 0);
}

int TGFileInfo::GetLangFontSize() const {
    return LangInt(*this, "FontSize", 8);
}

Text TGFileInfo::GetLangFontName() const {
    return GetLangText("FontName", kDefaultFontFace);
}

} // namespace zelkor
