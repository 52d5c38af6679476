#pragma once
// The table browser's start: its procedure by name and everything its windows find registered.
// Its folders include downwards only: guard; catalogue; columns, filter, export, settings; edit;
// browse on top, whose tool files register every tool of the browse window in BrowseTools.

namespace ptl {

class ProcedureRegistry;
class Services;

// At load: `CHECKPASSWORD` is known by name and as a workspace window, the table chooser opens
// the browse window (through `services`), BROWSE of a browser object opens it too with the record
// editor's window as its form, and every tool of the browse window is registered under its
// control's name or its Tools menu entry. Called once as the program loads its libraries;
// calling it again changes nothing.
void loadTableBrowserLibrary(ProcedureRegistry& registry, Services& services);

} // namespace ptl
