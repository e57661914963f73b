/*
 * Applies job options, given as a print ticket delta, on top of a job's tickets, and checks that
 * the delta's parameter values survive the merge. Both functions merge through MergeTickets.
 * AddOptionsTicket installs a merged job ticket and a merge callback on the reader.
 * CheckOptionsTicket compares each ParameterInit value in the delta with the merged result and
 * reads the allowed range from the capabilities when they differ.
 */
#include "options_ticket.h"

#include "ipp_options.h"
#include "ticket_tools.h"

namespace kx::pipeline {
namespace {

// Copies the text's bytes into buffer content, the form the reader holds tickets in.
xps::ContentPtr ContentOf(const std::string& text) {
  return xps::MakeBufferContent(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The integer value written after `name`'s element in a ticket or capabilities text (as the
// print ticket service and IppOptionsToDelta write them); empty when there is none.
std::string IntegerAfter(const std::string& text, const std::string& start,
                         const std::string& marker) {
  std::size_t at = text.find(start);
  if (at == std::string::npos) return {};
  at = text.find(marker, at);
  if (at == std::string::npos) return {};
  // Takes the first <psf:Value after the marker and returns the text between its '>' and the next
  // '<', e.g. "150" from <psf:Value xsi:type="xsd:integer">150</psf:Value>. When no <psf:Value
  // follows, npos passes through the '>' search and the result is empty.
  at = text.find('>', text.find("<psf:Value", at));
  if (at == std::string::npos) return {};
  const std::size_t end = text.find('<', at);
  return end == std::string::npos ? std::string() : text.substr(at + 1, end - at - 1);
}

}  // namespace

std::string CheckOptionsTicket(const std::string& base, const std::string& optionsDelta,
                               const std::string& printerName) {
  const std::string merged = MergeTickets(base, optionsDelta, printerName);
  const std::string kInit = "<psf:ParameterInit name=\"";
  // Visits each ParameterInit of the delta in turn, searching on from one past the last match; the
  // first one whose value the merge changed gives the error.
  for (std::size_t at = optionsDelta.find(kInit); at != std::string::npos;
       at = optionsDelta.find(kInit, at + 1)) {
    const std::size_t nameStart = at + kInit.size();
    const std::string name =
        optionsDelta.substr(nameStart, optionsDelta.find('"', nameStart) - nameStart);
    const std::string element = kInit + name + "\"";
    const std::string asked = IntegerAfter(optionsDelta, element, element);
    if (IntegerAfter(merged, element, element) == asked) continue;
    // Capabilities are fetched only once a value differs, and for the merged ticket.
    const std::string caps = CapabilitiesFor(merged, printerName);
    const std::string definition = "<psf:ParameterDef name=\"" + name + "\"";
    // The line reads "NAME must be MIN to MAX UNIT, not ASKED"; any piece the capabilities lack
    // comes out empty.
    return name + " must be " + IntegerAfter(caps, definition, "\"psf:MinValue\"") + " to " +
           IntegerAfter(caps, definition, "\"psf:MaxValue\"") + " " +
           IntegerAfter(caps, definition, "\"psf:UnitType\"") + ", not " + asked;
  }
  return {};
}

void AddOptionsTicket(xps::ReaderOptions& reader, const std::string& optionsDelta,
                      const std::string& printerName) {
  // A reader without a job ticket gets the options merged over an empty ticket.
  const xps::ContentPtr given = reader.jobTicket ? reader.jobTicket : ContentOf(EmptyPrintTicket());
  // For a sequence without a ticket of its own.
  reader.jobTicket = ContentOf(MergeTickets(TicketContentText(*given), optionsDelta, printerName));
  // The callback merges the sequence's own ticket with the captured original job ticket, not with
  // reader.jobTicket, which already holds the delta, and then merges the delta over that. Captures
  // are by value, so they outlive this call.
  reader.mergeJobTicket = [given, optionsDelta, printerName](IPartPrintTicket* own,
                                                             const xps::ContentPtr&) {
    const xps::ContentPtr withJobTicket = MergeJobTicket(own, given, printerName);
    return ContentOf(MergeTickets(TicketContentText(*withJobTicket), optionsDelta, printerName));
  };
}

}  // namespace kx::pipeline
