/*
 * Exercises checkImage, which goes through an intro image's settings, song and script and returns
 * a list of limit violations. The tests start from makeDefaultImage, which passes without a
 * violation, change a few fields or the script text, and compare the messages that come back. The
 * script scan is tested as a small simulation: settings made by one command affect how later
 * commands are judged, and they carry over when the script repeats. A last test feeds it random
 * scripts and settings.
 */
#include "image/image_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "image/default_image.h"
#include "image/layout.h"

namespace {

using namespace intro;
using namespace intro::layout;

// Clears the whole area first, so nothing of the default script survives behind a shorter text.
// Longer text is cut to the area, and text that fills it leaves no zero byte at the end.
void setScript(IntroImage& image, const std::string& text) {
    auto area = image.bytes(kScriptText, kScriptTextSize);
    std::fill(area.begin(), area.end(), uint8_t{0});
    std::copy_n(text.begin(), std::min(text.size(), area.size()), area.begin());
}

// Writes one event as octave byte, pitch byte and 16-bit length. The low four bits of the pitch
// byte are the articulation, as A5h with articulation 5 shows below. The note count is not
// touched, so callers set it themselves.
void setNote(IntroImage& image, size_t i, uint8_t octave, uint8_t pitch, uint16_t length) {
    const size_t at = kNoteEvents + kNoteEventSize * i;
    image.setU8(at, octave);
    image.setU8(at + 1, pitch);
    image.setU16(at + 2, length);
}

// Joins the messages one per line; an empty string means no violation, and a failed comparison
// then prints what was found.
std::string messages(const std::vector<LimitViolation>& list) {
    std::string all;
    for (const auto& v : list) all += v.message() + "\n";
    return all;
}

TEST(ImageCheckTest, TheDefaultImageAndAFullValidScriptPass) {
    IntroImage image = makeDefaultImage();
    EXPECT_EQ(messages(checkImage(image)), "");

    // The script below turns music on with [M 1] and [M 2], which is a violation when the song has
    // no notes.
    kSongNoteCount.set(image, 2);
    setNote(image, 0, 4, 0xA5, 12287);  // a tone: semitone 9, articulation 5
    setNote(image, 1, 200, 0xFF, 48);   // a rest: its octave and articulation are free
    // Many values here sit exactly on a limit, such as [Tr 320], [Tb 166] and [Pr 0,256]. C8h is
    // accepted because [Tf 2] has left the 8 x 8 ROM font of slot 0, and the text after [END] is
    // not judged.
    setScript(image,
              "Hi [Cc 3,16,31,1,5][Cs 3,2][Tf 1][Ts 2][Ti 2,100][Tg 2,1,2,3,4,5,6,7,8]"
              "[Tl 10][Tr 320][Tb 166][Tv 0][M 1][M 2][Pr 0,256][Pc 0,63,63,63][Sb 1][Sw 5,]"
              "[[ [Tm 300,2,3,4,5,6,7,8][Tw 3][Td 1][Tf 2][Tv 0]\xC8"
              // A moment out of range that the next command of the same run mends.
              "[Tv 30][Tf 0]A[Tl 400][Tl 0]B[Cc 4,9,9,0,1][Cd 4,2]C[END]garbage");
    EXPECT_EQ(messages(checkImage(image)), "");
}

TEST(ImageCheckTest, EachBrokenLimitGivesOneLineWithFieldValueAndRange) {
    // The expected text is a fragment that must occur in the single message found, so several
    // cases give only its beginning.
    struct Case {
        const char* expected;
        std::function<void(IntroImage&)> breakIt;
    };
    // Builds a change that only replaces the script. The closure keeps the bare pointer, which is
    // fine for the string literals passed here but would dangle with a temporary string.
    const auto script = [](const char* text) {
        return [text](IntroImage& image) { setScript(image, text); };
    };
    // Most cases go one step past a limit, like entryEffect 4 where 0-3 is allowed. Offsets count
    // bytes from the start of the script, so the command in "A[Tf 00001][END]" is at 1. The value
    // named is the one in effect, not always the one written: [Tf 264] is reported as n = 8, which
    // is 264 - 256.
    const Case cases[] = {
        {"entryEffect = 4, allowed 0-3", [](IntroImage& i) { kEntryEffect.set(i, 4); }},
        {"showTransition = 10, allowed 0-9", [](IntroImage& i) { kShowTransition.set(i, 10); }},
        {"exitTransition = 11, allowed 0-10", [](IntroImage& i) { kExitTransition.set(i, 11); }},
        {"FontBank byte 0 = 1", [](IntroImage& i) { i.setU8(kFontBankStart, 1); }},
        {"romSelectors[7] = 0, allowed 2, 3 or 6 (0 only in slots 3-6)",
         [](IntroImage& i) { kFontSlotRomSelectors.set(i, 7, 0); }},
        {"romSelectors[1] = 5", [](IntroImage& i) { kFontSlotRomSelectors.set(i, 1, 5); }},
        {"heights[2] = 0, allowed 1-16", [](IntroImage& i) { kFontSlotHeights.set(i, 2, 0); }},
        {"heights[0] = 17, allowed 1-16", [](IntroImage& i) { kFontSlotHeights.set(i, 0, 17); }},
        {"fontSlot = 8, allowed 0-7", [](IntroImage& i) { kFontSlot.set(i, 8); }},
        {"speed = 6, allowed 2, 4 or 8", [](IntroImage& i) { kSpeed.set(i, 6); }},
        {"clipRight = 321, allowed at most 320", [](IntroImage& i) { kClipRight.set(i, 321); }},
        {"clipLeft = 319, allowed below clipRight (319)",
         [](IntroImage& i) { kClipLeft.set(i, 319); }},
        {"bottomLimit = 167, allowed 0-166", [](IntroImage& i) { kBottomLimit.set(i, 167); }},
        {"bandY = 0, allowed 1-165", [](IntroImage& i) { kBandY.set(i, 0); }},
        {"bandY = 166, allowed 1-165", [](IntroImage& i) { kBandY.set(i, 166); }},
        {"CycleTable slot 3 first and last = 21",
         [](IntroImage& i) { kCycleDirection.set(i, 3, 0); }},
        {"noteCount = 2492, allowed 0-2491", [](IntroImage& i) { kSongNoteCount.set(i, 2492); }},
        {"noteCount = 0, allowed at least 1, since musicEnabled is set",
         [](IntroImage& i) { kMusicEnabled.set(i, 1); }},
        {"NoteEvent[1].length = 12288, allowed 0-12287",
         [](IntroImage& i) {
             kSongNoteCount.set(i, 2);
             // Event 0 is valid, so the one message must name event 1, whose length is one over
             // 12287.
             setNote(i, 0, 1, 0x10, 48);
             setNote(i, 1, 1, 0x00, 12288);
         }},
        {"NoteEvent[0].octave = 9, allowed 0-8",
         [](IntroImage& i) {
             kSongNoteCount.set(i, 1);
             // The articulation in C0h is 0 and the length is in range, which leaves octave 9 as
             // the only fault.
             setNote(i, 0, 9, 0xC0, 48);
         }},
        {"NoteEvent[0].articulation = 11, allowed 0-10",
         [](IntroImage& i) {
             kSongNoteCount.set(i, 1);
             // The low four bits of 1Bh are 11, one more than the highest articulation.
             setNote(i, 0, 0, 0x1B, 48);
         }},
        {"ScriptText = no \"[END]\", allowed \"[END]\" within its 7000 bytes",
         [](IntroImage& i) { setScript(i, std::string(7000, 'A')); }},
        {"ScriptText = no \"[END]\"", script("abc[END")},
        {"[Tf] at ScriptText offset 1: parameter token = 5 bytes, allowed 1-4 bytes",
         script("A[Tf 00001][END]")},
        {"[Cs] at ScriptText offset 0: slot = 16, allowed 0-15", script("[Cs 16,2][END]")},
        {"[M] at ScriptText offset 0: noteCount = 0, allowed at least 1 for music to play",
         script("[M 257][END]")},
        {"[Pr] at ScriptText offset 0: start + count = 257, allowed at most 256",
         script("[Pr 200,57][END]")},
        {"[Pr] at ScriptText offset 0: count = 0, allowed at least 1", script("[Pr 0,0][END]")},
        {"[Tf] at ScriptText offset 0: n = 8, allowed 0-7", script("[Tf 264][END]")},
        {"[Ts] at ScriptText offset 0: n = 4, allowed 0-3", script("[Ts 4][END]")},
        {"[Ti] at ScriptText offset 0: n = 9, allowed 0-8", script("[Ti 9,0][END]")},
        {"[Tg] at ScriptText offset 0: PatternColourCounts[2] = 0, allowed at least 1",
         [](IntroImage& i) {
             // The zero count is put in the same entry that [Tg 2] selects, and the violation is
             // reported against the command at its script offset.
             kPatternColourCounts.set(i, 2, 0);
             setScript(i, "[Tg 2][END]");
         }},
        {"[Tl] at ScriptText offset 0: clipLeft = 319 with clipRight 319",
         script("[Tl 319]A[END]")},
        {"[Tr] at ScriptText offset 0: clipRight = 321, allowed at most 320",
         script("[Tr 321][END]")},
        {"[Tb] at ScriptText offset 0: n = 167, allowed 0-166", script("[Tb 167][END]")},
        {"[Tv] at ScriptText offset 0: n = 25, allowed 0-24 with a bandGlyphHeight of 8",
         script("[Tv 25]A[END]")},
        {"[Tv] at ScriptText offset 6: n = 17, allowed 0-16 with a bandGlyphHeight of 16",
         script("[Tf 2][Tv 17][END]")},
        {"[Cc] at ScriptText offset 0: slot 3 first and last = 10",
         script("[Cc 3,10,10,0,1]A[END]")},
        {"[Cs] at ScriptText offset 0: parameters = more than 2, allowed exactly 2",
         script("[Cs 1,2,34][END]")},
        {"ScriptText offset 1: character = 200, allowed 0-127 with the 8 x 8 ROM font of font slot "
         "0",
         script("A\xC8[END]")},
    };
    for (const Case& c : cases) {
        // A new image for each case keeps one change from showing up in the next.
        IntroImage image = makeDefaultImage();
        c.breakIt(image);
        const auto found = checkImage(image);
        // Exactly one message is required, so a fault that is reported twice fails as well. The
        // assertion also guards found[0] below against an empty list.
        ASSERT_EQ(found.size(), 1u) << c.expected << "\ngot:\n" << messages(found);
        EXPECT_NE(found[0].message().find(c.expected), std::string::npos)
            << "expected: " << c.expected << "\ngot: " << found[0].message();
    }
}

TEST(ImageCheckTest, ScriptSettingsCarryIntoTheRepeatAndAShortCommandIsReported) {
    IntroImage image = makeDefaultImage();
    // Fine on the first pass (slot 0 is 8 rows high); on the repeat the slot-2
    // font set at the end is still in force, so the offset no longer fits.
    setScript(image, "[Tv 20]A[Tf 2]B[END]");
    // At 8 rows the limit is 24, so 20 fits on the first pass; at the 16 rows of slot 2 it is 16,
    // and the same command is reported on the repeat.
    const std::string second = messages(checkImage(image));
    EXPECT_NE(second.find("[Tv] at ScriptText offset 0: n = 20, allowed 0-16"), std::string::npos)
        << second;

    // Too few parameters: the reader swallows what follows; the scan says so
    // and stays inside the script.
    setScript(image, "[Cc 3,16][END]");
    const std::string shortOne = messages(checkImage(image));
    EXPECT_NE(shortOne.find("[Cc] at ScriptText offset 0: parameters = fewer than 5"),
              std::string::npos)
        << shortOne;
}

}  // namespace

namespace {

// Scripts made of the grammar's own bytes, in random order: the scan must end
// and stay inside the script whatever they say.
TEST(ImageCheckTest, RandomScriptsAndSettingsAreScannedSafely) {
    const std::string alphabet = "[[[]]],,,CMPTSEND csdflrfdscigwlrtbmv0123456789 \xC8";
    // A fixed seed gives the same scripts on every run, so a failure can be repeated.
    uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // Drops the low eight bits, which in a generator that wraps at a power of two repeat after
        // short cycles and would make the small remainders taken below regular.
        return state >> 8;
    };
    for (int round = 0; round < 100; ++round) {
        IntroImage image = makeDefaultImage();
        // The length runs from 1 to the full area, so a script may have no zero byte behind it.
        std::string script(1 + next() % kScriptTextSize, ' ');
        for (char& c : script) c = alphabet[next() % alphabet.size()];
        setScript(image, script);
        // Keeps 16 random bits, so counts far above the allowed 2491 occur too.
        kSongNoteCount.set(image, static_cast<uint16_t>(next()));
        kFontSlotHeights.set(image, next() % 8, static_cast<uint16_t>(next()));
        kPatternColourCounts.set(image, next() % 9, static_cast<uint8_t>(next()));
        // How many violations a random image has is unknown, so the test asks only that the check
        // returns and that each message has text.
        for (const auto& v : checkImage(image)) EXPECT_FALSE(v.message().empty());
    }
}

}  // namespace
