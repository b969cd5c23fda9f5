/*
 * Tests the updater's descriptor layer: the text-to-number and flag conversions, and
 * InstalledDescriptor with its readers, batched writers and update-in-progress marker. It also
 * covers the fallback to a last good copy, DownloadedDescriptor with the transient overrides that
 * can replace five of its flags, the agent clock and its readable form, and the agent's start
 * values and test-mode rules. IniText is the store that all of these read and write through. Keys
 * and sections match in any case, missing values give defaults, and 32-bit values keep only their
 * low half.
 */
#include <gtest/gtest.h>

#include "update/agent_clock.h"
#include "update/agent_state.h"
#include "update/ini_text.h"
#include "update/kept_descriptor.h"
#include "update/test_mode.h"
#include "update/update_descriptors.h"

namespace zelkor {
namespace {

TEST(DescriptorTypes, TextsConvertAsTheTablesSay) {
    // DescriptorNumber parses decimal or 0x hex into 64 bits and gives the default (-7) for
    // anything else, one past INT64_MAX included. DescriptorNumber32 keeps the low 32 bits of
    // that, so 3000000000 - 4294967296 = -1294967296 and INT64_MAX gives -1. DescriptorFlag is
    // true only for exactly "1".
    const struct {
        const char* stored;
        int64_t number;
        int32_t number32;
        bool flag;
    } cases[] = {
        {"0", 0, 0, false},
        {"1", 1, 1, true},
        {"01", 1, 1, false},
        {"yes", -7, -7, false},
        {"true", -7, -7, false},
        {"", -7, -7, false},
        {"abc", -7, -7, false},
        {"3000000000", 3000000000, -1294967296, false},
        {"4294967296", 4294967296, 0, false},
        {"-1", -1, -1, false},
        {"-2147483649", -2147483649, 2147483647, false},
        {"9223372036854775807", INT64_MAX, -1, false},
        {"9223372036854775808", -7, -7, false},
        {"0x10", 16, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(DescriptorNumber(c.stored, -7), c.number);
        EXPECT_EQ(DescriptorNumber32(c.stored, -7), c.number32);
        EXPECT_EQ(DescriptorFlag(c.stored), c.flag);
    }
}

TEST(InstalledDescriptor, MissingFileReadsAsEveryDefault) {
    IniText file;
    // An empty IniText stands for a missing file: every reader returns its default, the
    // message-box texts and font settings included.
    const InstalledDescriptor installed(file);
    EXPECT_EQ(installed.ProbeSecondsInterval(), 0);
    EXPECT_EQ(installed.ProbeSecondsLast(), 0);
    EXPECT_EQ(installed.ReAskSecondsInterval(), 0);
    EXPECT_EQ(installed.ReAskSecondsLast(), 0);
    EXPECT_EQ(installed.VersionOriginal(), 0);
    EXPECT_EQ(installed.Stamp(), 0);
    EXPECT_EQ(installed.ProgramName(), "");
    EXPECT_EQ(installed.TargetDir(), "");
    EXPECT_EQ(installed.SharedDir(), "");
    EXPECT_EQ(installed.AuxiliaryDir(), "");
    EXPECT_EQ(installed.StartUpLink(), "");
    EXPECT_EQ(installed.CheckforNewUpdateLink(), "");
    EXPECT_EQ(installed.BtnText(), "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|");
    EXPECT_EQ(installed.Error(), "Error");
    EXPECT_EQ(installed.Confirm(), "Confirm");
    EXPECT_EQ(installed.Attention(), "Attention");
    EXPECT_EQ(installed.CharSet(), 0);
    EXPECT_EQ(installed.FontName(), "Tahoma");
    EXPECT_EQ(installed.FontSize(), 8);
    // GetAUText returns the caller's default when the key is absent.
    EXPECT_EQ(installed.GetAUText("s3", "File Download Aborted!"), "File Download Aborted!");
    EXPECT_EQ(installed.GetAUText("s11", ""), "");
}

TEST(InstalledDescriptor, ReadsEveryKeyWithItsTypeAndCaseFreeNames) {
    // The section and key names differ in case from those the readers use, and FontSize holds a
    // non-number.
    IniText file("[originalsetup]\r\nprobesecondsinterval = -1\r\nProbeSecondsLast=3413887629\r\n"
                 "ReAskSecondsInterval=86400\r\nReAskSecondsLast=12\r\n"
                 "VersionOriginal=3000000000\r\nStamp=01\r\nProgramName=Editor\r\n"
                 "[Directories]\r\nTargetDir=C:\\Prog\r\nSharedDir=C:\\Shared\r\n"
                 "AuxiliaryDir=C:\\Aux\r\n[UnInstall]\r\nStartUpLink=C:\\s.lnk\r\n"
                 "CheckforNewUpdateLink=C:\\c.lnk\r\n[MsgBox]\r\nBtnText=|O|C|\r\n"
                 "Error=E\r\nConfirm=C\r\nAttention=A\r\nCharSet=177\r\nFontName=Arial\r\n"
                 "FontSize=x\r\n[AutoUpdate]\r\ns11=Update PROG_NAME?\r\n");
    const InstalledDescriptor installed(file);
    EXPECT_EQ(installed.ProbeSecondsInterval(), -1);
    // ProbeSecondsLast is read as 64-bit and keeps a value above INT32_MAX, while VersionOriginal
    // below is 32-bit and wraps 3000000000 to -1294967296.
    EXPECT_EQ(installed.ProbeSecondsLast(), 3413887629);
    EXPECT_EQ(installed.ReAskSecondsInterval(), 86400);
    EXPECT_EQ(installed.ReAskSecondsLast(), 12);
    EXPECT_EQ(installed.VersionOriginal(), -1294967296);
    // Stamp is a number, not a flag, so "01" reads as 1.
    EXPECT_EQ(installed.Stamp(), 1);
    EXPECT_EQ(installed.ProgramName(), "Editor");
    EXPECT_EQ(installed.TargetDir(), "C:\\Prog");
    EXPECT_EQ(installed.SharedDir(), "C:\\Shared");
    EXPECT_EQ(installed.AuxiliaryDir(), "C:\\Aux");
    EXPECT_EQ(installed.StartUpLink(), "C:\\s.lnk");
    EXPECT_EQ(installed.CheckforNewUpdateLink(), "C:\\c.lnk");
    EXPECT_EQ(installed.BtnText(), "|O|C|");
    EXPECT_EQ(installed.Error(), "E");
    EXPECT_EQ(installed.Confirm(), "C");
    EXPECT_EQ(installed.Attention(), "A");
    EXPECT_EQ(installed.CharSet(), 177);
    EXPECT_EQ(installed.FontName(), "Arial");
    EXPECT_EQ(installed.FontSize(), 8); // not a number: the default
    // The lower-case key s11 is found by asking for "S11".
    EXPECT_EQ(installed.GetAUText("S11", ""), "Update PROG_NAME?");
}

// A descriptor in UTF-8 begins with the mark: its first section still
// reads, and a rewrite keeps the mark in front.
TEST(InstalledDescriptor, Utf8MarkBeforeTheFirstSection) {
    // The UTF-8 mark is three bytes, so the 20 bytes compared below are the mark,
    // "[OriginalSetup]" (15 bytes) and CR LF (2).
    IniText file("\xEF\xBB\xBF[OriginalSetup]\r\nProgramName=\xD0\x9F\r\n");
    InstalledDescriptor installed(file);
    EXPECT_EQ(installed.ProgramName(), "\xD0\x9F");
    EXPECT_TRUE(file.HasSection("OriginalSetup"));
    // This rewrite must keep the mark ahead of the section.
    EXPECT_TRUE(installed.SetVersionOriginal(3));
    EXPECT_EQ(file.Content().compare(0, 20, "\xEF\xBB\xBF[OriginalSetup]\r\n"), 0)
        << file.Content();
    EXPECT_EQ(installed.VersionOriginal(), 3);
}

TEST(InstalledDescriptor, LongTextIsCutAt10240Characters) {
    const Text name(10241, 'n');
    IniText file("[OriginalSetup]\r\nProgramName=" + name + "\r\n");
    const InstalledDescriptor installed(file);
    // The one character past 10240 is dropped.
    EXPECT_EQ(installed.ProgramName(), name.substr(0, 10240));
}

TEST(InstalledDescriptor, WritersKeepTypesAndAddReadableTimes) {
    IniText file("[OriginalSetup]\r\nVersionOriginal=2\r\n");
    InstalledDescriptor installed(file);
    // 3413887629 needs 64 bits. Each *SecondsLast setter also writes a readable __ copy to the
    // same section, in the two-space format that ReadableAgentTime gives.
    EXPECT_TRUE(installed.SetReAskSecondsLast(3413887629));
    EXPECT_TRUE(installed.SetProbeSecondsLast(kAgentClockYear2000));
    EXPECT_TRUE(installed.SetProbeSecondsInterval(-1));
    // 5000000000 and -5 come back unchanged, so the 64-bit interval is not cut and the 32-bit
    // version keeps its sign.
    EXPECT_TRUE(installed.SetReAskSecondsInterval(5000000000));
    EXPECT_TRUE(installed.SetVersionOriginal(-5));
    EXPECT_TRUE(installed.SetInstalledStamp(7));
    EXPECT_EQ(file.Read("OriginalSetup", "__ReAskSecondsLast", ""), "05-MAR-2008  14:07:09");
    EXPECT_EQ(file.Read("OriginalSetup", "__ProbeSecondsLast", ""), "01-JAN-2000  00:00:00");
    EXPECT_EQ(installed.ReAskSecondsLast(), 3413887629);
    EXPECT_EQ(installed.ProbeSecondsLast(), kAgentClockYear2000);
    EXPECT_EQ(installed.ProbeSecondsInterval(), -1);
    EXPECT_EQ(installed.ReAskSecondsInterval(), 5000000000);
    EXPECT_EQ(installed.VersionOriginal(), -5);
    EXPECT_EQ(installed.Stamp(), 7);
    // Every write lands in the one section; nothing else appears.
    EXPECT_EQ(file.SectionNames(), "OriginalSetup");
}

// Counts the rewrites: each one is a moment at which a kill finds the file
// as it was or as it is now, so values that belong together go in one.
class CountedIni final : public IniFile {
  public:
    using IniFile::Write;
    Text Read(const Text& section, const Text& key, const Text& defaultValue) override {
        return text.Read(section, key, defaultValue);
    }
    // Each batched write counts as one rewrite; the using-declaration keeps IniFile's other Write
    // overloads visible beside this override.
    bool Write(const IniEntry* entries, size_t count) override {
        ++rewrites;
        return text.Write(entries, count);
    }
    // Holds the content; the test replaces it between cases so that only one write's result is
    // seen.
    IniText text;
    int rewrites = 0;
};

TEST(InstalledDescriptor, ValuesThatBelongTogetherGoInOneRewrite) {
    CountedIni file;
    InstalledDescriptor installed(file);
    // Each case pairs a setter with the whole [OriginalSetup] section it must leave in an empty
    // file. These are a probe time with its readable copy, an offer as re-ask time plus stamp, the
    // in-progress marker with the agent time, and an installed version with or without the
    // publication sequence and the cleared marker.
    const struct {
        const char* what;
        bool (*write)(InstalledDescriptor&);
        Text expected; // the section after the write
    } cases[] = {
        {"probe time", [](InstalledDescriptor& d) { return d.SetProbeSecondsLast(3413887629); },
         "ProbeSecondsLast=3413887629\r\n__ProbeSecondsLast=05-MAR-2008  14:07:09\r\n"},
        {"offer", [](InstalledDescriptor& d) { return d.RecordOffer(3413887629, 9); },
         "ReAskSecondsLast=3413887629\r\n__ReAskSecondsLast=05-MAR-2008  14:07:09\r\n"
         "Stamp=9\r\n"},
        {"update begun",
         [](InstalledDescriptor& d) { return d.SetUpdateInProgress(9, 4000000000u); },
         "UpdateInProgress=9\r\nUpdateAgentTime=4000000000\r\n"},
        {"update installed", [](InstalledDescriptor& d) { return d.RecordInstalled(5, 12, true); },
         "VersionOriginal=5\r\nPublicationSequence=12\r\nUpdateInProgress=\r\n"},
        {"page shown, unsigned",
         [](InstalledDescriptor& d) { return d.RecordInstalled(6, 0, false); },
         "VersionOriginal=6\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The descriptor reads and writes through file, so resetting text gives every case an
        // empty file and a fresh count.
        file.text = IniText();
        file.rewrites = 0;
        EXPECT_TRUE(c.write(installed));
        EXPECT_EQ(file.rewrites, 1);
        EXPECT_EQ(file.text.Content(), "[OriginalSetup]\r\n" + c.expected);
    }
}

TEST(InstalledDescriptor, UpdateInProgressStandsUntilCleared) {
    IniText file("[OriginalSetup]\r\nVersionOriginal=1\r\n");
    InstalledDescriptor installed(file);
    int32_t stamp = 77;
    // No marker is stored yet, so the answer is false.
    EXPECT_FALSE(installed.UpdateInProgress(stamp));
    // A stamp of 0 still counts as in progress: the marker's presence decides, not its value.
    EXPECT_TRUE(installed.SetUpdateInProgress(0, 0));
    EXPECT_TRUE(installed.UpdateInProgress(stamp));
    EXPECT_EQ(stamp, 0);
    uint32_t agentTime = 0;
    // The agent time is unsigned 32-bit, so 0xFFFF0001 survives the round trip.
    EXPECT_TRUE(installed.SetUpdateInProgress(-3, 0xFFFF0001u));
    EXPECT_TRUE(installed.UpdateInProgress(stamp, agentTime));
    EXPECT_EQ(stamp, -3);
    EXPECT_EQ(agentTime, 0xFFFF0001u);
    // Clearing removes only the marker, and VersionOriginal stays 1.
    EXPECT_TRUE(installed.ClearUpdateInProgress());
    EXPECT_FALSE(installed.UpdateInProgress(stamp));
    EXPECT_EQ(installed.VersionOriginal(), 1);
}

TEST(KeptDescriptor, ACutFileIsReadFromItsLastGoodCopy) {
    const Text good = "[OriginalSetup]\r\nVersionOriginal=3\r\n";
    const Text otherGood = "[originalsetup]\r\nVersionOriginal=4\r\n";
    const Text texts = "[AutoUpdate]\r\ns11=Update?\r\n";
    // UsableDescriptorText takes the file when it holds the section, named in any case. Otherwise
    // it takes the last good copy when that holds the section, and failing both it takes the file
    // as it is, even when empty.
    const struct {
        const char* what;
        Text file;
        Text lastGood;
        const Text& used;
    } cases[] = {
        {"whole file", good, otherGood, good},
        {"emptied file", "", good, good},
        {"file cut before its section", texts, good, good},
        {"section named in another case", otherGood, good, otherGood},
        {"no good copy yet", texts, "", texts},
        {"a copy without the section either", "", texts, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UsableDescriptorText(c.file, c.lastGood, kInstalledSection), c.used);
    }
    // The last good copy sits beside the file, with .bak appended to its path.
    EXPECT_EQ(LastGoodCopyPath("C:\\App\\Editor.original"), "C:\\App\\Editor.original.bak");
}

TEST(DownloadedDescriptor, MissingFileReadsAsEveryDefault) {
    IniText file;
    TransientOverrides overrides;
    // With nothing stored, every flag is false, the numbers are 0 and both inform window sizes are
    // 360.
    const DownloadedDescriptor downloaded(file, overrides);
    EXPECT_EQ(downloaded.DownloadURL_UPDATE(), "");
    EXPECT_EQ(downloaded.NameOfUpdateFile(), "");
    EXPECT_EQ(downloaded.SizeOfUpdateFile(), 0);
    EXPECT_FALSE(downloaded.RequestConfirmationBeforeDownload());
    EXPECT_FALSE(downloaded.RequestConfirmationBeforeInstall());
    EXPECT_FALSE(downloaded.BackgroundUpdate());
    EXPECT_EQ(downloaded.ShutDownMethod(), "");
    EXPECT_FALSE(downloaded.RestartProcess());
    EXPECT_FALSE(downloaded.InformFinish());
    EXPECT_EQ(downloaded.RunningProcess(), "");
    EXPECT_EQ(downloaded.ProgramName(), "");
    EXPECT_EQ(downloaded.VersionNew(), 0);
    EXPECT_EQ(downloaded.Stamp(), 0);
    EXPECT_EQ(downloaded.ValidVersions(), "");
    EXPECT_FALSE(downloaded.RemoveStartUpShortcut());
    EXPECT_FALSE(downloaded.RemoveCheckForNewUpdateShortcut());
    EXPECT_FALSE(downloaded.AutoInform());
    EXPECT_EQ(downloaded.DownloadURL_INFORM(), "");
    EXPECT_EQ(downloaded.NameOfInformFile(), "");
    EXPECT_EQ(downloaded.SizeOfInformFile(), 0);
    EXPECT_EQ(downloaded.AutoInformW(), 360);
    EXPECT_EQ(downloaded.AutoInformH(), 360);
}

TEST(DownloadedDescriptor, FlagsAreTrueOnlyForOneButAutoInformIsANumber) {
    // RemoveStartUpShortcut holds "01", which is not a flag; AutoInform holds "01" too but, being
    // a number, reads as true.
    IniText file("[NewSetup]\r\nRemoveStartUpShortcut=01\r\nRemoveCheckForNewUpdateShortcut=1\r\n"
                 "VersionNew=abc\r\nSizeOfUpdateFile=3000000000\r\nValidVersions=3, 4\r\n"
                 "[General]\r\nAutoInform=01\r\n[AutoInform]\r\nAutoInformW=500\r\n");
    TransientOverrides overrides;
    const DownloadedDescriptor downloaded(file, overrides);
    EXPECT_FALSE(downloaded.RemoveStartUpShortcut());
    EXPECT_TRUE(downloaded.RemoveCheckForNewUpdateShortcut());
    EXPECT_TRUE(downloaded.AutoInform());
    EXPECT_EQ(downloaded.VersionNew(), 0);
    // SizeOfUpdateFile is 32-bit, so 3000000000 wraps.
    EXPECT_EQ(downloaded.SizeOfUpdateFile(), -1294967296);
    EXPECT_EQ(downloaded.ValidVersions(), "3, 4");
    EXPECT_EQ(downloaded.AutoInformW(), 500);
    // AutoInformH is not stored and keeps 360.
    EXPECT_EQ(downloaded.AutoInformH(), 360);
}

TEST(DownloadedDescriptor, OverridesDecideTheFiveFlagsUnlessUnset) {
    // Override 255 means unset and leaves the stored flag, which counts only when it is exactly
    // "1". Any other override decides alone, true for 1 and false for 0 or 2, whatever is stored.
    const struct {
        const char* stored;
        int override;
        bool effective;
    } cases[] = {
        {"1", 255, true}, {"1", 0, false},  {"yes", 1, true},   {"0", 1, true},
        {"1", 2, false},  {"", 255, false}, {"01", 255, false},
    };
    using Reader = bool (DownloadedDescriptor::*)() const;
    // Override slots 1 to 5 belong to the five flags; slot 0 is the ask-before-probe override.
    const struct {
        const char* key;
        int index;
        Reader read;
    } flags[] = {
        {"RequestConfirmationBeforeDownload", 1,
         &DownloadedDescriptor::RequestConfirmationBeforeDownload},
        {"RequestConfirmationBeforeInstall", 2,
         &DownloadedDescriptor::RequestConfirmationBeforeInstall},
        {"BackgroundUpdate", 3, &DownloadedDescriptor::BackgroundUpdate},
        {"InformFinish", 4, &DownloadedDescriptor::InformFinish},
        {"RestartProcess", 5, &DownloadedDescriptor::RestartProcess},
    };
    for (const auto& flag : flags) {
        for (const auto& c : cases) {
            SCOPED_TRACE(Text(flag.key) + "=" + c.stored + " override " + IntToText(c.override));
            IniText file;
            file.Write("NewSetup", flag.key, c.stored);
            TransientOverrides overrides;
            // The overrides are set before construction, since the descriptor is given them
            // together with the file.
            overrides.Set(flag.index, c.override);
            const DownloadedDescriptor downloaded(file, overrides);
            EXPECT_EQ((downloaded.*flag.read)(), c.effective);
        }
    }
}

TEST(TransientOverrides, EncodeDecodeRoundTripAndLow8Bits) {
    TransientOverrides overrides;
    // Six slots, all 255 by default, joined as |v|v|...| with a bar at each end.
    EXPECT_EQ(EncodeTransientOverrides(overrides), "|255|255|255|255|255|255|");
    EXPECT_FALSE(overrides.AskBeforeProbe());
    overrides.Set(1, 1);
    overrides.Set(3, 0);
    overrides.Set(6, 1);  // no such override
    overrides.Set(-1, 1); // nor this
    EXPECT_EQ(EncodeTransientOverrides(overrides), "|255|1|255|0|255|255|");

    TransientOverrides copy;
    DecodeTransientOverrides(EncodeTransientOverrides(overrides), copy);
    EXPECT_EQ(EncodeTransientOverrides(copy), "|255|1|255|0|255|255|");

    // Empty or non-numeric fields leave their slot as it was: slot 0 becomes 1, slots 1 to 3 keep
    // 1, 255 and 0, and slots past the string's end are untouched.
    DecodeTransientOverrides("|1|||x|", copy);
    EXPECT_EQ(EncodeTransientOverrides(copy), "|1|1|255|0|255|255|");
    // AskBeforeProbe is true when slot 0 is 1; with the default 255 it was false above.
    EXPECT_TRUE(copy.AskBeforeProbe());

    // Only the low 8 bits are kept: -1 becomes 255 and 256 becomes 0.
    DecodeTransientOverrides("|-1|256|2|", copy);
    EXPECT_EQ(EncodeTransientOverrides(copy), "|255|0|2|0|255|255|");
    // An empty string changes no slot.
    DecodeTransientOverrides("", copy);
    EXPECT_EQ(EncodeTransientOverrides(copy), "|255|0|2|0|255|255|");
}

TEST(AgentClock, UtcSecondsCountFrom1970) {
    // 1601-01-01 to 1970-01-01: 369 years of 100 ns units; whole seconds,
    // the fraction dropped.
    const uint64_t epoch = 116444736000000000ull;
    EXPECT_EQ(UtcSecondsOfStamp(epoch), 0);
    // 9999999 units is just under one second, and the fraction is dropped.
    EXPECT_EQ(UtcSecondsOfStamp(epoch + 9999999), 0);
    EXPECT_EQ(UtcSecondsOfStamp(epoch + 10000000), 1);
    // Stamp 0 lies 11644473600 seconds before the Unix epoch, so the result is negative.
    EXPECT_EQ(UtcSecondsOfStamp(0), -11644473600LL);
    // 2026-12-14 00:00:00 UTC.
    EXPECT_EQ(UtcSecondsOfStamp(epoch + 1797206400ull * 10000000), 1797206400);
}

TEST(AgentClock, AnchorsAndReadableText) {
    // The year-2000 anchor is 36526 days of 86400 seconds after the clock's zero day: 3155846400.
    EXPECT_EQ(AgentClockOf({2000, 1, 1, 0, 0, 0}, 0), 3155846400);
    EXPECT_EQ(AgentClockOf({2008, 3, 5, 14, 7, 9}, 0), 3413887629);
    // 500 milliseconds round up to the next second.
    EXPECT_EQ(AgentClockOf({2008, 3, 5, 14, 7, 8}, 500), 3413887629);
    EXPECT_EQ(AgentClockOf({1899, 12, 30, 0, 0, 0}, 0), 0);
    // One second before the zero day is -1, since the clock also counts backward.
    EXPECT_EQ(AgentClockOf({1899, 12, 29, 23, 59, 59}, 0), -1);
    EXPECT_EQ(ReadableAgentTime(3413887629), "05-MAR-2008  14:07:09");
    EXPECT_EQ(ReadableAgentTime(0), "30-DEC-1899  00:00:00");
    EXPECT_EQ(ReadableAgentTime(-1), "29-DEC-1899  23:59:59");
    // Times beyond what a date can show stay within years 1 to 9999.
    EXPECT_EQ(ReadableAgentTime(INT64_MAX), "31-DEC-9999  23:59:59");
    EXPECT_EQ(ReadableAgentTime(INT64_MIN), "01-JAN-0001  00:00:00");
    // Round trips, the first and last second of the range among them.
    for (int64_t t : {int64_t(0), int64_t(951782400), int64_t(3413887629), int64_t(-86400 * 400),
                      int64_t(-693593) * 86400, int64_t(2958466) * 86400 - 1}) {
        // The round-trip list includes day -693593 times 86400, the first second of the range, and
        // one second before day 2958466, the last.
        const LocalDateTime d = DateTimeOfAgentClock(t);
        EXPECT_EQ(AgentClockOf(d, 0), t);
    }
}

TEST(AgentState, StartValuesAndTestModeRules) {
    const AgentState state;
    EXPECT_EQ(state.autoUpdateTimerCount, -3);
    EXPECT_EQ(state.stopCountdown, -1);
    EXPECT_TRUE(state.probingEnabled);
    // StartTimerCount negates a positive setting, keeps 0, and turns -1 into -3, the start value
    // checked above.
    EXPECT_EQ(StartTimerCount(-1), -3);
    EXPECT_EQ(StartTimerCount(0), 0);
    EXPECT_EQ(StartTimerCount(10), -10);
    // Test mode is on only for exactly "1"; a leading zero or space turns it off.
    EXPECT_TRUE(TestModeValue("1"));
    EXPECT_FALSE(TestModeValue("01"));
    EXPECT_FALSE(TestModeValue(" 1"));
    // A check is due only when more than 30000 ticks have passed; 30000 itself is not enough.
    EXPECT_TRUE(TestModeCheckDue(30001, 0));
    EXPECT_FALSE(TestModeCheckDue(30000, 0));
    // Taken modulo 2^32, 5 - 0xFFFFFF00 is 261 ticks, far below the limit.
    EXPECT_FALSE(TestModeCheckDue(5, 0xFFFFFF00u)); // the tick count wrapped
}

TEST(IniText, WritesReadBackAsGivenAndKeepOtherLines) {
    // A comment line, a blank line and a last line without CR LF must all survive the rewrites.
    IniText file("; note\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    // Sections and keys match in any case, so this replaces x=1 in [A].
    EXPECT_TRUE(file.Write("a", "X", "one"));
    // Values are stored and read back verbatim, spaces and quotes included.
    EXPECT_TRUE(file.Write("A", "z", "  spaced  "));
    EXPECT_TRUE(file.Write("B", "q", "\"quoted\""));
    // Writing to a missing section creates it, and an empty value is stored rather than treated as
    // missing.
    EXPECT_TRUE(file.Write("C", "k", ""));
    // A value holding a line break is refused, and the earlier k stays empty.
    EXPECT_FALSE(file.Write("C", "k", "two\r\nlines"));
    // Entries written together: one that cannot be stored leaves all out.
    const IniEntry together[] = {{"A", "x", "changed"}, {"D", "k", "two\nlines"}};
    // The batch is refused as a whole: x stays "one" and no section D appears.
    EXPECT_FALSE(file.Write(together, 2));
    EXPECT_EQ(file.Read("A", "x", "d"), "one");
    EXPECT_EQ(file.Read("A", "Z", "d"), "  spaced  ");
    EXPECT_EQ(file.Read("B", "y", "d"), "2");
    EXPECT_EQ(file.Read("B", "q", "d"), "\"quoted\"");
    EXPECT_EQ(file.Read("C", "k", "d"), "");
    EXPECT_EQ(file.Read("C", "missing", "d"), "d");
    // Section names come comma-joined in file order.
    EXPECT_EQ(file.SectionNames(), "A,B,C");
    EXPECT_TRUE(file.HasSection("b"));
    EXPECT_FALSE(file.HasSection("D"));
    // The leading comment line is still first.
    EXPECT_EQ(file.Content().substr(0, 8), "; note\r\n");
}

} // namespace
} // namespace zelkor
