// Where every field of the IntroImage lives. DataArea offsets unless noted.
#pragma once

#include <array>
#include <cstdint>

#include "image/intro_image.h"

namespace intro::layout {

// Working buffers of the scroller.
inline constexpr size_t kScrollBuffer = 10;  // 34 rows x 328
inline constexpr size_t kScrollRows = 34;
inline constexpr size_t kScrollStride = 328;
inline constexpr size_t kGlyphColumn = 11162;  // 34 rows x 8
inline constexpr size_t kBandWork = 11434;     // 11,152 bytes, rows of 320
inline constexpr size_t kBandWorkSize = 11152;

// Music tables.
inline constexpr U16Table kSemitoneRatios{22586, 12};
inline constexpr U16Table kOctaveBaseHz{22610, 9};
inline constexpr U16Table kArticulationTenths{22628, 11};

// Colour patterns: nine u16 DataArea offsets, then nine 256-byte blocks.
inline constexpr U16Table kColourPatternTable{22650, 9};
inline constexpr size_t kColourPatterns = 22668;
inline constexpr size_t kColourPatternSize = 256;

// Register lists.
inline constexpr size_t kCharGenAccessList = 24972;
inline constexpr size_t kTextModeList = 24982;
inline constexpr size_t kRegisterListSize = 10;

// StartupConfig.
inline constexpr U8Field kEntryEffect{24994, "entryEffect"};
inline constexpr U8Field kShowTransition{24995, "showTransition"};
inline constexpr U8Field kExitTransition{24996, "exitTransition"};
inline constexpr size_t kStartupReserved = 24997;
// The tables those three index: entry effects 0-3 and transitions 0-10, the
// last of which, the closing fade, is for the exit alone.
inline constexpr size_t kEntryEffectCount = 4;
inline constexpr size_t kTransitionCount = 11;
inline constexpr uint8_t kClosingFade = 10;
inline constexpr uint8_t kLastShowTransition = kClosingFade - 1;

// The values the player's settings and commands work with: past them it
// reads outside a table or draws outside the band.
inline constexpr int kMaxFontSlot = 7;
inline constexpr int kMaxPattern = 8;     // Ti and Tg
inline constexpr int kMaxSpeedStep = 3;   // Ts
inline constexpr int kMaxBottomLimit = 166;
inline constexpr int kMaxClipRight = 320;
inline constexpr int kMinBandY = 1, kMaxBandY = 165;
inline constexpr int kColourCellRows = 32;  // a glyph and its offset (Tv) stay inside them

// CycleTable: five parallel arrays of sixteen bytes.
inline constexpr size_t kCycleSlots = 16;
inline constexpr U8Table kCycleFirst{24998, 16};
inline constexpr U8Table kCycleLast{25014, 16};
inline constexpr U8Table kCycleDelay{25030, 16};
inline constexpr U8Table kCycleDirection{25046, 16};
inline constexpr U8Table kCycleCounter{25062, 16};

inline constexpr size_t kScratchRgb = 25078;    // 3 bytes
inline constexpr size_t kPaletteWork = 25081;   // 768 bytes; its head is the colour list
inline constexpr size_t kPaletteSize = 768;
inline constexpr size_t kSavedTickVector = 25849;  // segment word, then offset word

// PlayerState.
inline constexpr U8Field kMusicEnabled{25853};
inline constexpr U8Field kNoteSemitone{25854};
inline constexpr U8Field kNoteArticulation{25855};
inline constexpr U8Field kNoteOctave{25856};
inline constexpr U16Field kNoteTicks{25857};
inline constexpr U16Field kSoundTicks{25859};
inline constexpr U16Field kNextNoteTicks{25861};
inline constexpr U16Field kElapsedTicks{25863};
inline constexpr U16Field kNoteIndex{25865};
inline constexpr U16Field kNoteCount{25867};

// Song: a 36-byte header, then NoteEvents of 4 bytes.
inline constexpr size_t kSong = 25869;
inline constexpr size_t kSongHeaderSize = 36;
inline constexpr U16Field kSongNoteCount{kSong + 20};
inline constexpr size_t kNoteEvents = 25905;
inline constexpr size_t kNoteEventSize = 4;
inline constexpr size_t kMaxNoteEvents = 2491;
// A note's length is in 48ths of a tick, and the player times at most 255
// ticks (the quotient is held in 8 bits).
inline constexpr unsigned kLengthUnitsPerTick = 48;
inline constexpr unsigned kMaxNoteTicks = 255;
inline constexpr unsigned kMaxNoteLength = kMaxNoteTicks * kLengthUnitsPerTick + kLengthUnitsPerTick - 1;
static_assert(kMaxNoteLength == 12287);

// ScrollerState.
inline constexpr U16Field kBandY{35869, "bandY"};
inline constexpr U16Field kTopLimit{35871, "topLimit"};
inline constexpr U16Field kBottomLimit{35873, "bottomLimit"};
inline constexpr U16Field kClipLeft{35875, "clipLeft"};
inline constexpr U16Field kClipRight{35877, "clipRight"};
inline constexpr U8Field kMotion{35879, "motion"};
inline constexpr size_t kColourMap = 35880;  // 256 bytes
inline constexpr size_t kColourMapSize = 256;
inline constexpr U16Field kSpeed{36136, "speed"};
inline constexpr U16Field kRowMoveWords{36138};
inline constexpr U16Field kPixelsSinceGlyph{36140};
inline constexpr U16Field kGlyphOffset{36142};
inline constexpr U8Field kFontSlot{36144, "fontSlot"};
inline constexpr U16Field kGlyphTableOffset{36145};
inline constexpr U16Field kGlyphTableSegment{36147};
inline constexpr U8Field kDoubleHeight{36149, "doubleHeight"};
inline constexpr U16Field kBandGlyphHeight{36150};
inline constexpr U16Table kMaskColours{36152, 8};

// Script.
inline constexpr U16Field kScriptCursor{36168};
inline constexpr size_t kScriptText = 36170;
inline constexpr size_t kScriptTextSize = 7000;
inline constexpr size_t kParamBuffer = 43170;
inline constexpr size_t kParamBufferSize = 5;

// Font slots and the row-move table (its last byte is FontBank byte 0).
inline constexpr U16Table kFontSlotHeights{43175, 8};
inline constexpr std::array<uint16_t, 8> kBuiltInFontHeights{8, 14, 16, 16, 16, 16, 16, 16};
inline constexpr U16Table kFontSlotRomSelectors{43191, 8};
inline constexpr U16Table kRowMoveTable{43207, 5};

// FontBank, as offsets into the contiguous blocks.
inline constexpr U8Table kPatternColourCounts{kFontBankStart + 1, 9};
// The built-in image's: how many colour values follow each pattern of a Tg.
inline constexpr std::array<uint8_t, 9> kBuiltInPatternColourCounts{32, 32, 8, 8, 38, 38, 38, 38, 18};
inline constexpr size_t kCustomFonts = kFontBankStart + 10;  // slot s at + 4,096 x (s - 3)
inline constexpr size_t kCustomFontSize = 4096;

// PictureBlock, as offsets into the contiguous blocks.
inline constexpr size_t kPictureHeader = kPictureBlockStart;
inline constexpr size_t kPicturePalette = kPictureBlockStart + 10;
inline constexpr size_t kPicturePixels = kPictureBlockStart + 778;
inline constexpr size_t kPictureWidth = 320;
inline constexpr size_t kPictureHeight = 200;
inline constexpr size_t kPicturePixelCount = 64000;

}  // namespace intro::layout
