// The string tables: each language holds every text of the other, with the same
// placeholders, and the form's access keys stay apart in each; the POP3 client's
// failure texts are the English table's, shown in the language in effect.
#include "res/StringTables.h"
#include "framework/Resource.h"
#include "mailcheck/Pop3Client.h"
#include "res/Charset.h"
#include "res/Failures.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using afx::Language;

// Compares the English and German string tables with each other, and the dialogs, menu and failure
// texts with the language in effect. That language is shared state set through
// afx::SetResourceLanguage, so a test that switches it looks up what it needs and puts English
// back before it can fail and return early. The last test depends on this, as it expects English
// when it starts.
constexpr Language kLanguages[] = {Language::English, Language::German};

// Whatever is not English is named German, so a further entry in kLanguages needs its own case
// here.
const char* NameOf(Language language) {
    return language == Language::English ? "English" : "German";
}

// A multiset leaves word order free but counts repeats: "%1 of %2" and "%2 von %1" compare equal,
// while "%1 %1" and "%1" do not. A '%' without a digit after it, as in "100%", is not counted.
std::multiset<std::string> Placeholders(const std::string& text) {
    std::multiset<std::string> found;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
        if (at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1])))
            found.insert(text.substr(at, 2));
    return found;
}

TEST(StringTables, EachLanguageHoldsEveryIdOnceWithTheSamePlaceholders) {
    // Built before the loop because both tables, the English one included, are measured against
    // it. A map hides a repeated id, so the `seen` set looks for those.
    std::map<unsigned, std::string> english;
    for (const res::StringEntry& entry : res::StringTable(Language::English))
        english[entry.id] = entry.text;
    for (const Language language : kLanguages) {
        SCOPED_TRACE(NameOf(language));
        std::set<unsigned> seen;
        for (const res::StringEntry& entry : res::StringTable(language)) {
            SCOPED_TRACE(entry.id);
            EXPECT_TRUE(seen.insert(entry.id).second) << "held twice";
            ASSERT_NE(entry.text, nullptr);
            EXPECT_NE(*entry.text, '\0');
            // Must stop the test here: operator[] below would otherwise insert an empty text for
            // the unknown id and spoil the size comparison at the end.
            ASSERT_TRUE(english.contains(entry.id)) << "the English table lacks it";
            EXPECT_EQ(Placeholders(entry.text), Placeholders(english[entry.id]));
        }
        // By now each id is known to be in the English table and held once, so equal sizes mean
        // equal sets of ids.
        EXPECT_EQ(seen.size(), english.size()) << "this table lacks an id of the English one";
    }
}

// The letter after each '&' of the form's labels and buttons, and of the tray menu.
std::vector<char> AccessKeys(const std::vector<const char*>& texts) {
    // Letters are lowered so that "&Exit" and "&emails" clash as they do on the keyboard. A null
    // text adds nothing, and an '&' that ends a text has no letter to give.
    std::vector<char> keys;
    for (const char* text : texts)
        for (const char* at = text; at && *at; ++at)
            if (*at == '&' && at[1])
                keys.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*++at))));
    return keys;
}

TEST(StringTables, AccessKeysStayApartInEveryLanguage) {
    for (const Language language : kLanguages) {
        SCOPED_TRACE(NameOf(language));
        afx::SetResourceLanguage(language);
        std::vector<const char*> form;
        for (const afx::DialogControl& control : afx::FindDialogResource(res::IDD_MAIN)->controls)
            form.push_back(control.text);
        std::vector<const char*> menu;
        for (const afx::MenuItem& item : afx::FindMenuResource(res::IDR_TRAY_MENU)->popups[0].items)
            menu.push_back(item.text);
        // The collected pointers are read after this switch, so the texts must outlive a change of
        // language.
        afx::SetResourceLanguage(Language::English);
        std::vector<char> formKeys = AccessKeys(form);
        // The English form's one pair, as it always was: Check &Emails, &Exit.
        if (language == Language::English) {
            // Searching from the back finds the last 'e'. A reverse iterator's base() lies one
            // element past it, hence std::next: with keys c, e, h, e it erases index 3. Only one
            // 'e' goes, so a third control using that letter still fails below.
            const auto exit = std::find(formKeys.rbegin(), formKeys.rend(), 'e');
            ASSERT_NE(exit, formKeys.rend());
            formKeys.erase(std::next(exit).base());
        }
        // Form and menu are checked apart, since the same letter may serve in both. A repeated key
        // makes the set smaller than the list: c, e, c gives 2 against 3.
        for (const std::vector<char>& keys : {formKeys, AccessKeys(menu)})
            EXPECT_EQ(std::set<char>(keys.begin(), keys.end()).size(), keys.size())
                << std::string(keys.begin(), keys.end());
    }
}

TEST(StringTables, TheTemplatesAndTheMenuSpeakTheLanguageInEffect) {
    struct Case {
        Language language;
        const char* aboutCaption;
        const char* hideAndCheck;
        const char* checkNow;
    };
    for (const Case& c : {Case{Language::English, "About Mobrik", "&Hide and Check", "&Check Now"},
                          Case{Language::German, "Info " RES_UUML "ber Mobrik",
                               "&Verbergen und pr" RES_UUML "fen", "&Jetzt pr" RES_UUML "fen"}}) {
        SCOPED_TRACE(NameOf(c.language));
        afx::SetResourceLanguage(c.language);
        const afx::DialogTemplate* about = afx::FindDialogResource(res::IDD_ABOUTBOX);
        const afx::DialogTemplate* form = afx::FindDialogResource(res::IDD_MAIN);
        const afx::MenuResource* menu = afx::FindMenuResource(res::IDR_TRAY_MENU);
        // The three lookups above must run while the case's language is set; what they returned is
        // compared only after English is back.
        afx::SetResourceLanguage(Language::English);
        ASSERT_TRUE(about && form && menu);
        EXPECT_STREQ(about->caption, c.aboutCaption);
        // Without this flag a form that lacks the button would pass, as the loop would compare
        // nothing.
        bool found = false;
        for (const afx::DialogControl& control : form->controls)
            if (control.id == static_cast<int>(res::IDC_HIDE_AND_CHECK)) {
                EXPECT_STREQ(control.text, c.hideAndCheck);
                found = true;
            }
        EXPECT_TRUE(found);
        EXPECT_STREQ(menu->popups[0].items[1].text, c.checkNow);
    }
}

// Every text the client gives, line by line: each failure's, and each reason's.
std::vector<std::string> ClientTexts() {
    // The set drops texts that occur in more than one list; a repeat would otherwise look like two
    // failures with the same translation in the test below.
    std::set<std::string> texts;
    // Count is the bound, so a failure added before it is covered without a change here.
    for (int failure = 0; failure < static_cast<int>(mailcheck::Pop3Failure::Count); ++failure)
        texts.insert(mailcheck::CPop3Client::kFailureTexts[failure]);
    texts.insert(mailcheck::CPop3Client::kNoServerReason);
    for (const char* reason : mailcheck::CPop3Client::kConnectFailureReasons)
        texts.insert(reason);
    for (const char* reason : mailcheck::CPop3Client::kTlsFailureReasons)
        texts.insert(reason);
    texts.erase("");
    return {texts.begin(), texts.end()};
}

TEST(StringTables, TheClientsFailuresAreShownInTheLanguageInEffect) {
    std::set<std::string> german;
    for (const std::string& text : ClientTexts()) {
        SCOPED_TRACE(text);
        EXPECT_EQ(res::ShownFailure(text), text) << "English: as the client gives it";
        afx::SetResourceLanguage(Language::German);
        const std::string shown = res::ShownFailure(text);
        afx::SetResourceLanguage(Language::English);
        // A text that comes back unchanged under German was not translated.
        EXPECT_NE(shown, text) << "the English table lacks it, or the German one";
        // Source texts are distinct, so a refused insert means that two of them share one German
        // text and the user could not tell them apart.
        EXPECT_TRUE(german.insert(shown).second) << "two failures read alike: " << shown;
    }

    afx::SetResourceLanguage(Language::German);
    // A failure and its reason arrive joined by a line break, and each line must be looked up by
    // itself: the whole string is no entry of the client's lists.
    const std::string twoLines =
        res::ShownFailure(std::string(mailcheck::CPop3Client::kTlsFailed) + "\n" +
                          mailcheck::CPop3Client::kTlsFailureReasons[1]);
    const std::string unknown = res::ShownFailure("Unable to connect to server\nsomething new");
    afx::SetResourceLanguage(Language::English);
    EXPECT_EQ(twoLines, "Sichere Verbindung fehlgeschlagen\n"
                        "Das Zertifikat des Servers ist abgelaufen.");
    EXPECT_EQ(unknown, "Keine Verbindung zum Server m" RES_OUML "glich\nsomething new")
        << "a line the table lacks is shown as it is";
}

} // namespace
