#include "authoring/cli/colours_command.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "authoring/project/colour_table.h"
#include "host/files/atomic_output.h"
#include "host/files/png_writer.h"

namespace intro::authoring {

namespace {

// Standard output on a terminal, where colours can be shown, unless the
// user asked for none (NO_COLOR, as terminal tools read it).
bool terminal(const std::ostream& out) {
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour && *noColour) return false;
    return &out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace

int coloursCommand(const CommandContext& c) {
    const IntrobuildArgs& a = c.args;
    std::ostream& out = c.out;
    const std::vector<PaletteRow> rows = defaultPaletteRows();
    if (a.html) {
        host::AtomicOutput page(*a.html);
        page.write(paletteSheetHtml(rows));
        page.commit();
    }
    if (a.png) host::writePng(*a.png, paletteSheetPicture(rows));
    if (!a.html && !a.png) out << paletteTableText(rows, terminal(out));
    if (a.verbose) {
        if (a.html) out << "wrote " << *a.html << "\n";
        if (a.png) out << "wrote " << *a.png << "\n";
    }
    return 0;
}

}  // namespace intro::authoring
