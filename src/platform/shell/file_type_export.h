#pragma once
// Telling the desktop about a file type registered in the classes root, so that
// xdg-open and a double-click in a file manager start the registered command.
//
// For an extension ".ext" the export writes, under $XDG_DATA_HOME:
//   mime/packages/tavrel-ext.xml    the MIME type application/x-ext for "*.ext"
//   applications/tavrel-ext.desktop an entry whose Exec runs the command's
//                                   executable with the file (%f)
//   icons/hicolor/NxN/apps/tavrel-ext.png
//                                   the program icon (its largest image, 48 px),
//                                   when the class's icon is the running
//                                   executable's first icon
// then runs update-mime-database and update-desktop-database (when present and
// something changed) and makes the entry the type's default with xdg-mime.
// Nothing goes through a shell; every failure is silent.

#include "platform/text/text.h"

namespace tavrel {

struct FileTypeAssociation {
    Text extension;  // ".tavrel"
    Text className;  // the extension key's default value
    Text command;    // the class's shell\open\command: an executable and "%1"
    Text icon;       // the class's DefaultIcon, "path,index"; may be empty
};

void ExportFileTypeAssociation(const FileTypeAssociation& association);

// The Exec line value for running the executable (native path) on one file.
std::string DesktopExecLine(const std::string& executable);

}  // namespace tavrel
