#include "lsp/workspace.h"

namespace lsp {

json Workspace::hover(const json&) { return nullptr; }
json Workspace::definition(const json&) { return nullptr; }
json Workspace::references(const json&) { return json::array(); }
json Workspace::highlight(const json&) { return json::array(); }
json Workspace::documentSymbols(const json&) { return json::array(); }
json Workspace::workspaceSymbols(const json&) { return json::array(); }
json Workspace::completion(const json&) { return json::array(); }
json Workspace::inlayHints(const json&) { return json::array(); }
json Workspace::codeLenses(const json&) { return json::array(); }
json Workspace::prepareRename(const json&) { return nullptr; }
json Workspace::rename(const json&) { return nullptr; }

}  // namespace lsp
