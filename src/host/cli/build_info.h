// What the build tells the programs' help (cmake/Install.cmake sets both for
// the files that declare the command lines): the version, and the folder the
// documents are installed in.
#pragma once

#ifndef INTRO_VERSION
#define INTRO_VERSION "0"
#endif
#ifndef INTRO_DOC_DIR
#define INTRO_DOC_DIR "docs"
#endif
// The installed path of one document: INTRO_DOC("authoring.md").
#define INTRO_DOC(name) INTRO_DOC_DIR "/" name
