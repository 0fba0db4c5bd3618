/*
 * Turns the arguments of introbuild into one IntrobuildArgs without touching any file or running
 * any command. The commands are first declared against a parser, tying each argument and option to
 * a field, and parsing then fills those fields. Commands share fields such as positional, output
 * and verbose, so what a field means depends on the command chosen. The command's name and any
 * help or version text are copied over last.
 */
#include "authoring/cli/options.h"

#include "host/cli/build_info.h"
#include "host/cli/command_line.h"

namespace intro::authoring {

namespace {

// Shared so that the flags read alike in every command that uses these texts; check words its own
// --verbose, as it names the file it checks rather than one it writes.
constexpr const char* kVerbose = "say on standard output what it writes";
constexpr const char* kAllowOutside =
    "read files the manifest names outside the project's folder (for a manifest you trust)";

// Every command of introbuild and its options, with their help: the one place
// to add one.
void declare(host::cli::Command& introbuild, IntrobuildArgs& a) {
    // INTRO_DOC is joined to the strings around it by the compiler, so it has to expand to a
    // string literal; a function call or a variable in its place would not compile.
    introbuild.footer(
        "Exit status: 0 when nothing is found, 1 for findings (lint or limits), 2 for a usage "
        "error or an input that cannot be used. Every error is one line on standard error naming "
        "the file, the place (line and column, or byte) and the reason. Outputs are written whole "
        "or not at all.\n\n"
        "\"introbuild COMMAND --help\" describes a command. The manifest, the script language, "
        "the songs and the fonts are described in " INTRO_DOC("authoring.md") ", the image file "
        "in " INTRO_DOC("image-format.md") ".");

    // The folder lands in positional[0]. There is no --force here, unlike extract, which matches
    // the rule that DIR must not hold a project already.
    introbuild.command("new", "makes a project to start from: manifest, picture, script and song")
        .argument("DIR", "the folder to make; it must not hold a project already", a.positional)
        .flag("-v,--verbose", a.verbose, kVerbose)
        .footer(
            "Build it with \"introbuild build DIR/manifest.toml -o IMAGE\". The manifest's keys "
            "are described in " INTRO_DOC("authoring.md") ".");

    // Both outputs are plain options because either one is enough, so the parser cannot demand a
    // particular one. Code that acts on the result has to expect output, dos or both to be unset.
    introbuild.command("build", "builds the image of a project")
        .argument("MANIFEST", "the project's manifest, a TOML file", a.positional)
        .option("-o,--output", "IMAGE", "the image file to write", a.output)
        .option("--dos", "PROGRAM", "the DOS program to write, as introbuild dos makes it", a.dos)
        .flag("--allow-findings", a.allowFindings,
              "write the image even when the check finds what the player would not play as meant")
        .flag("--allow-outside", a.allowOutside, kAllowOutside)
        .flag("-v,--verbose", a.verbose, kVerbose)
        .footer(
            "Findings and notes go to standard error, one a line, with the file, line and column; "
            "with findings no image is written (exit 1) unless --allow-findings. It writes the "
            "image (-o), the DOS program (--dos) or both. The manifest, "
            "the script language, the songs and the fonts are described "
            "in " INTRO_DOC("authoring.md") ".");

    // One argument serves for both kinds of file, and the parser does not tell them apart:
    // positional[0] is just the text given. There is no output option, since the findings
    // themselves are the result.
    introbuild.command("check", "checks a project or an image: every finding, one a line")
        .argument("FILE",
                  "a project's manifest or an image file; a manifest (.toml) is built and "
                  "checked as build would",
                  a.positional)
        .flag("--allow-outside", a.allowOutside, kAllowOutside)
        .flag("-v,--verbose", a.verbose, "say which file it checks")
        .footer(
            "Findings and notes go to standard output, then a line that sums them up. Exit "
            "status: 0 when nothing is found, 1 for findings, 2 when the file cannot be used. "
            "What each finding means: " INTRO_DOC("authoring.md") ".");

    // Both arguments append to the same list, so the order of these two declarations fixes their
    // places: "extract a.img out" gives positional[0] as a.img and positional[1] as out. Swapping
    // them would make the command take the folder for the image.
    introbuild
        .command("extract", "unpacks an image into a project that builds it again, byte for byte")
        .argument("IMAGE", "the image file to unpack", a.positional)
        .argument("DIR", "the folder to write the project in", a.positional)
        .flag("--force", a.force, "replace the files of a project already there")
        .flag("-v,--verbose", a.verbose, kVerbose)
        .footer(
            "Writes manifest.toml with every setting, the picture as PNG, the script, the song "
            "and the fonts; see " INTRO_DOC("authoring.md") ".");

    // Here the output is required, so it is set whenever this command parses. The player stays
    // unset unless given, which is how the command knows to look for the introplay beside it.
    introbuild.command("standalone", "makes a program that plays the image by itself")
        .argument("IMAGE", "the image file to carry", a.positional)
        .required("-o,--output", "PROGRAM", "the program to write", a.output)
        .option("--player", "PLAYER",
                "the player to copy (the introplay beside introbuild unless given)", a.player)
        .flag("-v,--verbose", a.verbose, kVerbose)
        .footer(
            "The program plays its image when started without one and takes every option of "
            "introplay. The trailer that holds the image is described "
            "in " INTRO_DOC("image-format.md") ".");

    // It writes no file, so it has neither -o nor --verbose. Its two flags fill the same fields as
    // those of build, and a finding or an outside path is therefore allowed by the same words in
    // both.
    introbuild.command("preview", "plays a project in a window, built again whenever it is saved")
        .argument("MANIFEST", "the project's manifest, a TOML file", a.positional)
        .flag("--allow-findings", a.allowFindings,
              "play a build even when the check finds what the player would not play as meant")
        .flag("--allow-outside", a.allowOutside, kAllowOutside)
        .footer(
            "Whenever the manifest or a file it names is saved, the project is built again and "
            "the new build plays on from the same moment. A build that fails prints its findings "
            "as file:line:col: message and the last good build plays on. F5 plays from the start, "
            "F6 pauses and resumes; see " INTRO_DOC("authoring.md") ".");

    // Title and description are left unset rather than filled in here, because their defaults
    // depend on the image's name and on the title, which are known only once the line is parsed.
    introbuild.command("html", "makes one web page that plays the image in a browser")
        .argument("IMAGE", "the image file to carry", a.positional)
        .required("-o,--output", "PAGE", "the HTML file to write", a.output)
        .option("--title", "TEXT", "the page's title (the image's file name unless given)", a.title)
        .option("--description", "TEXT",
                "the page's description, which link previews show (one made from the title unless "
                "given)",
                a.description)
        .flag("--open-files", a.openFiles,
              "the page also plays image files dropped on it or chosen with its button")
        .flag("-v,--verbose", a.verbose, kVerbose)
        .footer(
            "The page holds the player and the image and asks for nothing more, opened from a web "
            "server or from disk. It is described in " INTRO_DOC("web.md") ".");

    // This program's path goes to output, while the --dos of build has a field of its own, because
    // build can write an image and a DOS program in one run.
    introbuild.command("dos", "makes a DOS program (an .EXE) that plays the image")
        .argument("IMAGE", "the image file to carry", a.positional)
        .required("-o,--output", "PROGRAM", "the .EXE file to write", a.output)
        .flag("-v,--verbose", a.verbose, kVerbose)
        .footer(
            "The program runs under DOS on a 386 or later with VGA, in real mode (no EMM386), and "
            "in DOS emulators; it needs about 155 KB of memory. It is described "
            "in " INTRO_DOC("dos.md") ".");

    // Without --wav the command only lists, so wav being set is what asks for a rendering. The
    // --allow-outside flag matters only when FILE is a manifest; a bare song is named by the user
    // directly.
    introbuild.command("song", "lists what a song file holds, and renders it as the speaker plays it")
        .argument("FILE",
                  "a song (.mid, .mml, .notes), or a project's manifest, whose [song] settings "
                  "then apply",
                  a.positional)
        .option("--wav", "WAV", "write the song alone as the speaker plays it, 48 kHz mono", a.wav)
        .flag("--allow-outside", a.allowOutside, kAllowOutside)
        .flag("-v,--verbose", a.verbose, kVerbose)
        .footer(
            "For a MIDI file, a table of its tracks and channels: instrument, notes, range and how "
            "much of the time each holds the highest key, which is what the speaker plays by "
            "default; choose one with song.track and song.channel. See "
            INTRO_DOC("authoring.md") ".");

    // This command takes no argument, so positional stays empty and must not be indexed for it.
    // Its --html field is the path of a page of swatches and has nothing to do with the html
    // command, which writes to output.
    introbuild.command("colours", "lists the built-in palette: the sixteen text colours and every entry")
        .option("--html", "PAGE", "write a web page of swatches instead", a.html)
        .option("--png", "PICTURE", "write a picture of swatches instead", a.png)
        .flag("-v,--verbose", a.verbose, kVerbose)
        .footer(
            "Each entry with the colour the display shows (#rrggbb), its 6-bit levels as the DAC "
            "holds them and what the built-in image uses it for; see " INTRO_DOC("authoring.md") ".");
}

}  // namespace

// The struct is made before the parser and so outlives it, which matters because the parser writes
// into its fields.
IntrobuildArgs parseIntrobuildArgs(const std::vector<std::string>& args) {
    IntrobuildArgs a;
    host::cli::CommandLine line("introbuild", "Makes, checks, unpacks and packages intro images.",
                                "introbuild " INTRO_VERSION);
    // Declaring has to come before parsing: until then the parser knows no commands and has no
    // fields to fill.
    declare(line.root(), a);
    const host::cli::Parsed parsed = line.parse(args);
    // When answer is set, the user asked for text instead of a command, so a caller should look at
    // it before relying on the command or its arguments.
    a.command = parsed.command;
    a.answer = parsed.text;
    return a;
}

}  // namespace intro::authoring
