// One YAML document out of a text, for the loaders of object databases and projects.
// yaml-cpp's own readers are not safe on every text: LoadAll never ends (and allocates without
// bound) once a stray flow indicator is left over, as a line holding only "," after an indented
// mapping, and Load reads the first document and quietly drops whatever follows it, a second
// document or the rest of such a broken text. This reads the text's events for at most two
// documents first, so a text holding more than one document, or text that does not belong
// to the first, is refused with its line; so is a document whose aliases would copy more than
// AliasExpansionBound allows. The command line's readers of YAML (plant checks, positions,
// edits) go through it, linked as the static workbench_yaml; the workbench's streamed loaders
// (yaml_stream.h) take their refusals of a broken text from CheckOneDocument, so that both
// word a refusal alike.
#pragma once

#include <yaml-cpp/yaml.h>

#include <istream>
#include <string>

namespace wb {

// Fills document and gives true, or gives false when the text holds no document at all (empty,
// blanks and comments only). Throws InputError(source, line, ...) for a syntax error, and for a
// second document or left-over text with second_document_reason.
bool LoadOneDocument(const std::string& text, const std::string& source,
                     const std::string& second_document_reason, YAML::Node& document);

// The checks LoadOneDocument makes before it builds the document, over the text of in from
// where it stands, building nothing: gives false for no document, true for one, and throws
// as LoadOneDocument does (syntax, nesting, aliases, a second document).
bool CheckOneDocument(std::istream& in, const std::string& source,
                      const std::string& second_document_reason);

}  // namespace wb
