/*
 * Holds the assistant's user texts in two fixed tables, English and German, and picks one by the
 * primary-language bits of a language id.
 */
#include "messages.h"

namespace kx::assistant {
namespace {

constexpr unsigned kPrimaryLanguageMask = 0x3FF;
constexpr unsigned kGerman = 0x07;

const Messages kEnglish = {
    "The fronts are printed. Turn the printed stack over, the same edge first, and put it back "
    "into the tray (%zu sheets).",
    "Press Enter to print the backs.",
    "The backs are printed.",
    "Cancelled: the backs are not printed.",
    "The second pass is not printed: ",
    "The backs could not be printed: ",
};

const Messages kGermanTexts = {
    "Die Vorderseiten sind gedruckt. Drehen Sie den Stapel um, dieselbe Kante voran, und legen "
    "Sie ihn wieder ins Fach (%zu Blätter).",
    "Drücken Sie die Eingabetaste, um die Rückseiten zu drucken.",
    "Die Rückseiten sind gedruckt.",
    "Abgebrochen: Die Rückseiten werden nicht gedruckt.",
    "Der zweite Durchgang wird nicht gedruckt: ",
    "Die Rückseiten konnten nicht gedruckt werden: ",
};

}  // namespace

const Messages& MessagesFor(unsigned languageId) {
  // Only the low ten bits are compared, so any sublanguage in the upper bits still selects German:
  // 0x0407 and 0x0807 both mask to 0x07. Every other value, zero included, gets English.
  return (languageId & kPrimaryLanguageMask) == kGerman ? kGermanTexts : kEnglish;
}

}  // namespace kx::assistant
