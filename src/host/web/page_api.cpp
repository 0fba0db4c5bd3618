// What the page's script calls: one run at a time, driven in slices. Numbers
// cross as doubles where they may pass 2^31 (nanoseconds); memory is handed
// over as pointers into the module's heap, valid until the next call.
//
// The calls that run the intro (ip_run_until) switch stacks underneath and
// return nothing: the page asks for results with the other calls.
#include <emscripten/emscripten.h>

#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/run/session.h"
#include "host/run/text_screen.h"
#include "host/picture/display_geometry.h"
#include "host/run/key_map.h"
#include "host/run/sharing_level.h"
#include "image/image_file.h"

namespace {

struct Page {
    std::unique_ptr<intro::IntroImage> image;
    std::unique_ptr<host::Session> session;
    pc::Frame dosScreen;  // what the display shows before the run starts
    std::string error;
    std::string text;
    std::vector<uint32_t> rgba;
    std::pair<int, int> changedRows;
    // The picture last handed over: its time, or none.
    std::optional<uint64_t> shown;
    std::vector<int16_t> samples;
    std::vector<float> sound;

    // The latest complete picture, and when it was complete.
    std::pair<const pc::Frame*, uint64_t> picture() const {
        if (const host::Picture* p = session->latestPicture()) return {&p->frame, p->timeNs};
        return {&dosScreen, 0};
    }
};

Page& page() {
    static Page p;
    return p;
}

uint64_t toNs(double ns) { return ns <= 0 ? 0 : static_cast<uint64_t>(ns); }

}  // namespace

extern "C" {

// The image to play, from its file bytes; `name` names it in the error.
// Returns 1 when it is an image, else 0 with the reason in ip_error().
EMSCRIPTEN_KEEPALIVE int ip_load_image(const uint8_t* bytes, int size, const char* name) {
    Page& p = page();
    try {
        auto image = std::make_unique<intro::IntroImage>(
            intro::imageFromBytes(std::span(bytes, static_cast<size_t>(size)), name));
        p.session.reset();
        p.image = std::move(image);
        p.error.clear();
        return 1;
    } catch (const intro::ImageFileError& e) {
        p.error = e.what();
        return 0;
    }
}

EMSCRIPTEN_KEEPALIVE const char* ip_error() { return page().error.c_str(); }

// The volume control's level (0 to 100) as a factor of the speaker's
// samples, as the window plays it: its default plays at the sharing level.
EMSCRIPTEN_KEEPALIVE double ip_volume_factor(int volume) { return host::volumeFactor(volume); }
EMSCRIPTEN_KEEPALIVE int ip_default_volume() { return host::kDefaultVolume; }

// A new run of the loaded image from the DOS screen.
EMSCRIPTEN_KEEPALIVE int ip_start() {
    Page& p = page();
    if (!p.image) return 0;
    p.session.reset();
    p.session = std::make_unique<host::Session>(*p.image, host::defaultDosScreen());
    p.session->setFrontEndWants({.pictures = true, .sound = true});
    p.session->model().vga().render(p.dosScreen, 0);
    p.shown.reset();
    return 1;
}

// A keystroke at an exact emulated time, as introplay's --key-at.
EMSCRIPTEN_KEEPALIVE void ip_key_at(double ns) {
    if (auto& s = page().session) s->scheduleKey(toNs(ns));
}

// A key of the keyboard: its USB HID usage (KeyboardEvent.code, translated
// by the page) and the modifiers in SDL's KMOD bits. Returns the keystroke
// it made (scan code high, character low), or -1 for none.
EMSCRIPTEN_KEEPALIVE int ip_press_key(int usage, int modifiers) {
    auto& s = page().session;
    if (!s) return -1;
    const auto keystroke = host::window::biosKeystroke(static_cast<SDL_Scancode>(usage),
                                                       static_cast<uint16_t>(modifiers));
    if (!keystroke) return -1;
    return s->pressKey(*keystroke) ? *keystroke : -1;
}

// Whether a key (as ip_press_key takes it) toggles fullscreen in the
// window; the page gives it the same meaning.
EMSCRIPTEN_KEEPALIVE int ip_is_fullscreen_key(int usage, int modifiers) {
    return host::window::playerKey(static_cast<SDL_Scancode>(usage),
                                   static_cast<uint16_t>(modifiers)) ==
           host::window::PlayerKey::ToggleFullscreen;
}

// A keystroke as the BIOS buffer holds it (a tap is Space, 3920h).
EMSCRIPTEN_KEEPALIVE void ip_press_keystroke(int keystroke) {
    if (auto& s = page().session) s->pressKey(static_cast<uint16_t>(keystroke));
}

// When the last key of the run entered the keyboard buffer, in emulated ns
// (0 before the first).
EMSCRIPTEN_KEEPALIVE double ip_last_key_ns() {
    const auto& s = page().session;
    return s && !s->keys().empty() ? static_cast<double>(s->keys().back().timeNs) : 0.0;
}

EMSCRIPTEN_KEEPALIVE void ip_run_until(double ns) {
    if (auto& s = page().session) s->runUntil(toNs(ns));
}

// The emulated time the run stands at.
EMSCRIPTEN_KEEPALIVE double ip_reached() {
    const auto& s = page().session;
    return s ? static_cast<double>(s->now()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE int ip_ended() {
    const auto& s = page().session;
    return s && s->ended() ? 1 : 0;
}

// The emulated time at which the intro ended.
EMSCRIPTEN_KEEPALIVE double ip_end_ns() {
    const auto& s = page().session;
    return s && s->ended() ? static_cast<double>(s->endNs()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE int ip_return_code() {
    const auto& s = page().session;
    return s ? s->returnCode() : 0;
}

// The latest complete picture as RGBA bytes (ip_picture_width x height), or
// null when it is the one last handed over or shows the same, unless
// `always`. ip_picture_rows() then gives the rows that changed.
EMSCRIPTEN_KEEPALIVE const uint32_t* ip_picture(int always) {
    Page& p = page();
    if (!p.session) return nullptr;
    const auto [frame, timeNs] = p.picture();
    if (!always && p.shown == timeNs) return nullptr;
    p.shown = timeNs;
    const size_t width = static_cast<size_t>(frame->width);
    const size_t n = frame->pixels.size();
    const bool resized = p.rgba.size() != n;
    if (resized) p.rgba.resize(n);
    p.changedRows = {0, 0};
    for (size_t i = 0; i < n; ++i) {
        // 0xRRGGBB to the bytes R, G, B, A of a little-endian word.
        const uint32_t c = frame->pixels[i];
        const uint32_t out = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
        if (p.rgba[i] == out) continue;
        p.rgba[i] = out;
        const int row = static_cast<int>(i / width);
        if (p.changedRows.second == 0) p.changedRows.first = row;
        p.changedRows.second = row + 1;
    }
    if (always || resized) p.changedRows = {0, frame->height};
    return p.changedRows.second > p.changedRows.first ? p.rgba.data() : nullptr;
}

// The rows of the picture last handed over that changed: [first, end).
EMSCRIPTEN_KEEPALIVE int ip_picture_first_row() { return page().changedRows.first; }
EMSCRIPTEN_KEEPALIVE int ip_picture_end_row() { return page().changedRows.second; }

EMSCRIPTEN_KEEPALIVE int ip_picture_width() {
    const Page& p = page();
    return p.session ? p.picture().first->width : 0;
}

EMSCRIPTEN_KEEPALIVE int ip_picture_height() {
    const Page& p = page();
    return p.session ? p.picture().first->height : 0;
}

// Takes the samples rendered since the last call: 16-bit values, or floats
// of -1..1 when `asFloat` (for Web Audio), at ip_samples(). Returns how many.
EMSCRIPTEN_KEEPALIVE int ip_take_samples(int asFloat) {
    Page& p = page();
    p.samples.clear();
    p.sound.clear();
    if (!p.session) return 0;
    p.session->takeSound(p.samples);
    if (!asFloat) return static_cast<int>(p.samples.size());
    p.sound.resize(p.samples.size());
    for (size_t i = 0; i < p.samples.size(); ++i)
        p.sound[i] = static_cast<float>(p.samples[i]) / 32768.0f;
    return static_cast<int>(p.sound.size());
}

EMSCRIPTEN_KEEPALIVE const void* ip_samples() {
    const Page& p = page();
    return p.sound.empty() ? static_cast<const void*>(p.samples.data()) : p.sound.data();
}

// A row of the text screen as UTF-8 (trailing blanks trimmed), or "" in
// graphics mode.
EMSCRIPTEN_KEEPALIVE const char* ip_text_row(int row) {
    Page& p = page();
    p.text.clear();
    if (p.session && p.session->model().vga().mode() == 0x03 && row >= 0 && row < host::kTextRows)
        p.text = host::textRowUtf8(p.session->model().vga(), row);
    return p.text.c_str();
}

}  // extern "C"

extern "C" {

// Where a frame of frameWidth x frameHeight goes in an output of outWidth x
// outHeight device pixels, as in the window (4:3, whole multiples of 320 x
// 240 where they fit): x, y, width, height, then how many times each axis is
// first blown up before the filtered rest of the way.
EMSCRIPTEN_KEEPALIVE const int* ip_layout(int frameWidth, int frameHeight, int outWidth,
                                          int outHeight) {
    static int out[6];
    using namespace host::window;
    const Size frame{frameWidth, frameHeight};
    const Rect picture = pictureRect(frame, {outWidth, outHeight}, true, true);
    const Size blowUp = prescale(frame, picture);
    const int values[6] = {picture.x,      picture.y,    picture.width,
                           picture.height, blowUp.width, blowUp.height};
    std::memcpy(out, values, sizeof out);
    return out;
}

}  // extern "C"
