#include "authoring/cli/colours_command.h"

#include "authoring/project/colour_table.h"
#include "host/files/atomic_output.h"
#include "host/files/png_writer.h"

namespace intro::authoring {

int coloursCommand(const IntrobuildArgs& a, std::ostream& out, bool terminal) {
    const std::vector<PaletteRow> rows = defaultPaletteRows();
    if (a.html) {
        host::AtomicOutput page(*a.html);
        page.write(paletteSheetHtml(rows));
        page.commit();
    }
    if (a.png) host::writePng(*a.png, paletteSheetPicture(rows));
    if (!a.html && !a.png) out << paletteTableText(rows, terminal);
    if (a.verbose) {
        if (a.html) out << "wrote " << *a.html << "\n";
        if (a.png) out << "wrote " << *a.png << "\n";
    }
    return 0;
}

}  // namespace intro::authoring
