/*
 * Reads and writes relationships markup. ParseRelationships checks the root element, then collects
 * every Relationship element it meets, resolving internal targets to part names against the
 * source. RelationshipsWriter starts its markup when it is built, appends one element per Add, and
 * Format closes it. Format can be called more than once because it leaves markup_ unchanged.
 */
#include "relationships.h"

#include "kx/xml_escape.h"
#include "markup_reader.h"
#include "part_name.h"
#include "xps_schema.h"

namespace kx::xps {

std::vector<Relationship> ParseRelationships(std::string_view bytes, std::string_view source,
                                             const std::string& where) {
  std::vector<Relationship> relationships;
  MarkupReader reader(std::string(bytes), where);
  // The root must be Relationships in the relationships namespace; after that, elements with other
  // names are skipped.
  if (!reader.NextElement() || reader.LocalName() != "Relationships" ||
      reader.NamespaceUri() != kRelationshipsNamespace)
    reader.Fail("not a relationships part");
  while (reader.NextElement()) {
    if (reader.LocalName() != "Relationship") continue;
    Relationship relationship;
    // A missing Id becomes empty, which RelationshipsWriter::Add replaces with a numbered one.
    relationship.id = reader.Attribute("Id").value_or("");
    relationship.type = reader.Attribute("Type").value_or("");
    const auto target = reader.Attribute("Target");
    if (!target || relationship.type.empty()) reader.Fail("relationship without Target or Type");
    // Only the exact value "External" makes a target external; any other value, or none, means
    // internal.
    relationship.external = reader.Attribute("TargetMode").value_or("") == "External";
    if (relationship.external) {
      relationship.target = *target;
    } else {
      // The package source "/" is not a part name, so "/x" stands in as a part at the root. Its
      // directory is "/", so "Documents/1/FixedDocument.fdoc" resolves to
      // "/Documents/1/FixedDocument.fdoc".
      const auto resolved = ResolvePartReference(source == "/" ? "/x" : source, *target);
      if (!resolved)
        reader.Fail("relationship target \"" + *target + "\" lies outside the package");
      relationship.target = *resolved;
    }
    relationships.push_back(std::move(relationship));
  }
  return relationships;
}

std::string RelationshipsWriter::StartMarkup() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"" +
         std::string(kRelationshipsNamespace) + "\">";
}

void RelationshipsWriter::Add(std::string_view type, std::string_view target, bool external,
                              std::string_view id) {
  std::string chosen(id);
  // Ids must be unique in the part; a kept id that collides gets a fresh number. Numbers only
  // grow, so finding a free one costs no more than the ids already taken, over the whole part.
  while (chosen.empty() || ids_.contains(chosen)) chosen = "R" + std::to_string(nextNumber_++);
  ids_.insert(chosen);
  ++count_;
  const std::string written =
      external ? std::string(target) : RelativeReference(source_ == "/" ? "/x" : source_, target);
  markup_ += "<Relationship Id=\"" + XmlEscaped(chosen) + "\" Type=\"" + XmlEscaped(type) +
             "\" Target=\"" + XmlEscaped(written) + "\"" +
             (external ? " TargetMode=\"External\"" : "") + "/>";
}

}  // namespace kx::xps
