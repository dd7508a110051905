/*
 * Turns a reason code, its arguments and an optional wrapped reason into one English or German
 * sentence. A compile-time catalogue indexed by the code holds both wordings, and two static
 * assertions keep index and enum in step so that a lookup needs no search. Reason::In fetches the
 * template and fills its placeholders, calling itself for the wrapped reason. System errors leave
 * that path early: their text comes from the C library in English and from a table keyed by errno
 * in German. Nothing here changes shared state; the catalogue and the table are constant.
 */
#include "model/reason.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <utility>

namespace mp {

namespace {

// One row of the catalogue. Both wordings are templates for the same argument list, and
// placeholders go by number rather than by place: VaryForm prints {1} before {0}, and
// PlaceholderNotVaried uses {0} twice. A new code needs a row at the matching position, with both
// languages filled in.
struct Words {
  // Repeats what the row's position already says. ReasonWords never reads it; it exists so that
  // InOrder can compare the position with the enum at compile time.
  ReasonCode code;
  // A string literal, so the pointer stays valid for the whole run and ReasonWords can hand it out
  // without a copy.
  const char* english;
  const char* german;
};

using C = ReasonCode;

// Every code in the order of the enum; a test holds both languages to the same arguments.
constexpr Words kCatalogue[] = {
    {C::None, "", ""},
    {C::System, "{0}", "{0}"},
    {C::Text, "{0}", "{0}"},
    {C::OutOfMemory, "out of memory", "kein Speicher mehr"},
    {C::NotWritableKind, "not a regular file, character device or FIFO",
     "keine gewöhnliche Datei, kein Zeichengerät und kein FIFO"},
    {C::NotStateFile, "not a MovePlate state file", "keine MovePlate-Zustandsdatei"},
    {C::HeaderIncomplete, "truncated (the header is incomplete)", "abgeschnitten (der Dateikopf ist unvollständig)"},
    {C::Truncated, "truncated ({0} bytes, the header announces {1})",
     "abgeschnitten ({0} Bytes, der Dateikopf kündigt {1} an)"},
    {C::NewerFormat, "written by a newer MovePlate (format {0}; this one reads up to {1})",
     "von einem neueren MovePlate geschrieben (Format {0}; dieses liest bis Format {1})"},
    {C::Damaged, "damaged ({r})", "beschädigt ({r})"},
    {C::FormatZero, "format version 0", "Formatversion 0"},
    {C::UnknownFlags, "unknown flags {0}", "unbekannte Kennzeichen {0}"},
    {C::DataAfterEnd, "data after the end", "Daten nach dem Ende"},
    {C::ImpossibleSize, "an impossible size: {0} bytes unpacked from {1}",
     "eine unmögliche Größe: {0} Bytes entpackt aus {1}"},
    {C::ChecksumMismatch, "the data does not match its checksum", "die Daten passen nicht zu ihrer Prüfsumme"},
    {C::NotAPlate, "the data does not describe a plate", "die Daten beschreiben keine Platte"},
    {C::NotAPlateBecause, "the data does not describe a plate: {r}", "die Daten beschreiben keine Platte: {r}"},
    {C::MouseRadiusOutside, "the mouse radius {0} is outside {1}..{2}", "der Mausradius {0} liegt außerhalb von {1}..{2}"},
    {C::MinDistanceOutside, "the minimum distance {0} is outside {1}..{2}",
     "der Mindestabstand {0} liegt außerhalb von {1}..{2}"},
    {C::YellowAttachDistanceOutside, "the yellow attach distance {0} is outside {1}..{2}",
     "die Anlagerdistanz Gelb {0} liegt außerhalb von {1}..{2}"},
    {C::BlueAttachDistanceOutside, "the blue attach distance {0} is outside {1}..{2}",
     "die Anlagerdistanz Blau {0} liegt außerhalb von {1}..{2}"},
    {C::YesNoField, "a yes/no field holds {0}", "ein Ja/Nein-Feld enthält {0}"},
    {C::ForceSign, "the force sign is {0}", "das Vorzeichen der Mauskraft ist {0}"},
    {C::StepCounter, "the step counter is {0}", "der Schrittzähler ist {0}"},
    {C::BondCount, "the bond count is {0}", "die Zahl der Bindungen ist {0}"},
    {C::GridSize, "the grid is not 78 x 45", "das Gitter ist nicht 78 × 45"},
    {C::AgentKind, "agent {0}'s kind is {1}", "die Art von Punkt {0} ist {1}"},
    {C::AgentVelocity, "agent {0}'s velocity is not a finite number",
     "die Geschwindigkeit von Punkt {0} ist keine endliche Zahl"},
    {C::AgentBondState, "agent {0}'s bond state is {1}", "der Bindungszustand von Punkt {0} ist {1}"},
    {C::LongestList, "the longest list ({0}) is shorter than the list", "die längste Liste ({0}) ist kürzer als die Liste"},
    {C::KindCounts, "the counts of red, blue and yellow agents disagree with the agents",
     "die Zahlen roter, blauer und gelber Punkte passen nicht zu den Punkten"},
    {C::LinkOutside, "agent {0} links to position {1}, outside the list",
     "Punkt {0} ist mit Position {1} verbunden, außerhalb der Liste"},
    {C::NeighbourBeyond, "agent {0} has a neighbour at position {1}, where the list never reached",
     "Punkt {0} hat einen Nachbarn an Position {1}, so weit reichte die Liste nie"},
    {C::VideoNotInstalled, "video recording is not installed ({0} was not found beside the program)",
     "Videoaufnahme ist nicht installiert ({0} liegt nicht neben dem Programm)"},
    {C::VideoCannotLoad, "video recording cannot be loaded: {r}", "Videoaufnahme lässt sich nicht laden: {r}"},
    {C::VideoNotThisVersion, "{0} is not this version's video plugin", "{0} ist nicht das Video-Plugin dieser Version"},
    {C::NoVideoEncoder, "no video encoder in this FFmpeg build", "dieses FFmpeg hat keinen Video-Encoder"},
    {C::CannotConvertPictures, "cannot convert the pictures", "die Bilder lassen sich nicht umwandeln"},
    {C::AtLine, "line {0}: {r}", "Zeile {0}: {r}"},
    {C::UnknownCommand, "unknown command '{0}'", "unbekannter Befehl '{0}'"},
    {C::MissingArgument, "missing argument to '{0}'", "es fehlt ein Wert für '{0}'"},
    {C::ExtraArgument, "extra argument to '{0}'", "ein Wert zu viel für '{0}'"},
    {C::CellsOnOff, "'cells' takes 'on' or 'off'", "'cells' nimmt 'on' oder 'off'"},
    {C::SeedRange, "'seed' takes a number from 0 to 4294967295, not '{0}'",
     "'seed' nimmt eine Zahl von 0 bis 4294967295, nicht '{0}'"},
    {C::CountOneOrMore, "'{0}' takes a count of 1 or more, not '{1}'", "'{0}' nimmt eine Anzahl ab 1, nicht '{1}'"},
    {C::NotInt32, "'{0}' is not a 32-bit integer", "'{0}' ist keine 32-Bit-Ganzzahl"},
    {C::StepCount, "'step' takes a count of 0 or more", "'step' nimmt eine Anzahl ab 0"},
    {C::ScenarioTooLarge, "larger than {0} MiB, the most a scenario may hold",
     "größer als {0} MiB, mehr darf ein Szenario nicht sein"},
    {C::CannotWrite, "cannot write '{0}': {r}", "kann nicht schreiben: '{0}': {r}"},
    {C::CannotSave, "cannot save '{0}': {r}", "kann nicht speichern: '{0}': {r}"},
    {C::CannotLoad, "cannot load '{0}': {r}", "kann nicht laden: '{0}': {r}"},
    {C::MemoryRanOutIn, "memory ran out in '{0}' with {1} agents on the plate",
     "der Arbeitsspeicher reichte nicht bei '{0}' mit {1} Punkten auf der Platte"},
    {C::MemoryRanOutInStep, "memory ran out in step {0} of {1} with {2} agents on the plate",
     "der Arbeitsspeicher reichte nicht in Schritt {0} von {1} mit {2} Punkten auf der Platte"},
    {C::SessionFolderName, "the folder's name holds a blank or '#', which a scenario cannot name",
     "der Ordnername enthält ein Leerzeichen oder '#', das ein Szenario nicht nennen kann"},
    {C::SessionKeepLoaded, "cannot keep the loaded state beside the session: {r}",
     "der geladene Zustand lässt sich nicht neben der Sitzung ablegen: {r}"},
    {C::VaryForm, "--vary takes NAME=VALUES with NAME one of {1}: '{0}'",
     "--vary nimmt NAME=WERTE, NAME eines von {1}: '{0}'"},
    {C::VaryRange, "--vary {0}=FROM:TO:STEP takes whole numbers with FROM <= TO and STEP > 0: '{1}'",
     "--vary {0}=VON:BIS:SCHRITT nimmt ganze Zahlen mit VON <= BIS und SCHRITT > 0: '{1}'"},
    {C::VaryNoValues, "--vary {0} has no values: '{1}'", "--vary {0} hat keine Werte: '{1}'"},
    {C::VaryBadValue, "--vary {0} has a value the runner does not take: '{1}'",
     "--vary {0} hat einen Wert, den das Szenario nicht nimmt: '{1}'"},
    {C::VaryOutside, "--vary {0} takes values from {1} to {2}, not '{3}'", "--vary {0} nimmt Werte von {1} bis {2}, nicht '{3}'"},
    {C::VaryTwice, "--vary {0} is given twice", "--vary {0} steht zweimal da"},
    {C::SeedsForm, "--seeds takes A..B with 0 <= A <= B <= 4294967295, or a list S1,S2,...: '{0}'",
     "--seeds nimmt A..B mit 0 <= A <= B <= 4294967295 oder eine Liste S1,S2,...: '{0}'"},
    {C::StepsCount, "--steps takes a count of 0 or more", "--steps nimmt eine Anzahl ab 0"},
    {C::EveryCount, "--every takes a count of 1 or more", "--every nimmt eine Anzahl ab 1"},
    {C::ShardForm, "--shard takes K/M with 1 <= K <= M: '{0}'", "--shard nimmt K/M mit 1 <= K <= M: '{0}'"},
    {C::PlanNotPlan, "not a MovePlate plan (its first line is 'moveplate-plan 1')",
     "kein MovePlate-Versuchsplan (seine erste Zeile ist 'moveplate-plan 1')"},
    {C::PlanLine, "line {0}: a plan does not take '{1}'", "Zeile {0}: '{1}' gehört nicht in einen Versuchsplan"},
    {C::PlanTwice, "'{0}' stands twice in the plan", "'{0}' steht zweimal im Versuchsplan"},
    {C::PlanMissing, "the plan has no '{0}' line", "dem Versuchsplan fehlt die Zeile '{0}'"},
    {C::PlanNoScenario, "the plan names no scenario ('scenario FILE', or 'scenario:' followed by its lines)",
     "der Versuchsplan nennt kein Szenario ('scenario DATEI' oder 'scenario:' und seine Zeilen)"},
    {C::PlanJobs, "jobs takes a count of 0 (one per core) or more: '{0}'",
     "jobs nimmt eine Anzahl ab 0 (0: einer je Kern): '{0}'"},
    {C::PlanWithOptions, "--plan takes the place of SCENARIO, --vary, --seeds, --steps and --every",
     "--plan ersetzt SCENARIO, --vary, --seeds, --steps und --every"},
    {C::SweepRun, "sweep run {0} ({1}seed {2}): {r}", "Lauf {0} der Versuchsreihe ({1}Seed {2}): {r}"},
    {C::PathHasNul, "the path holds a NUL byte", "der Pfad enthält ein NUL-Byte"},
    {C::InputSilent, "nothing came to read for {0} s (a FIFO nobody writes to?)",
     "{0} s lang kam nichts zu lesen (ein FIFO, in das niemand schreibt?)"},
    {C::Stopped, "stopped", "abgebrochen"},
    {C::StepCounterAtEnd, "the step counter is at its end ({0}): the plate pauses instead of stepping",
     "der Schrittzähler ist am Ende ({0}): die Platte hält an, statt weiterzugehen"},
    {C::ThreadsCannotStart, "cannot start {0} threads: {r}", "{0} Threads lassen sich nicht starten: {r}"},
    {C::ThreadsLowered, "{0} threads lowered to {1}, the most for {2} cores",
     "{0} Threads auf {1} gesenkt, die meisten für {2} Kerne"},
    {C::ThreadsFellBack, "cannot start {0} threads ({r}): running on {1}",
     "{0} Threads lassen sich nicht starten ({r}): es laufen {1}"},
    {C::ThreadsNotBuilt, "this build steps on one thread only: it cannot start {0}",
     "dieser Build rechnet nur auf einem Thread: {0} lassen sich nicht starten"},
    {C::PlaceholderOutsideSweep, "'{0} $' takes the value a sweep varies: outside a sweep give the value itself",
     "'{0} $' nimmt den Wert, den eine Versuchsreihe variiert: außerhalb einer Versuchsreihe den Wert selbst angeben"},
    {C::PlaceholderNotVaried, "'{0} $' places a value the sweep does not vary (vary {0} too, or give the value itself)",
     "'{0} $' setzt einen Wert, den die Versuchsreihe nicht variiert ({0} auch variieren oder den Wert selbst angeben)"},
    {C::SweepStartsPaused, "the plate is paused when the recorded steps begin, so no step would be recorded "
                           "('pause' in the scenario or a paused start state: pause again to go on)",
     "die Platte ist angehalten, wenn die aufgezeichneten Schritte beginnen, also würde kein Schritt aufgezeichnet "
     "('pause' im Szenario oder ein angehaltener Startzustand: noch einmal 'pause', um weiterzugehen)"},
    {C::VariedChangesNothing, "varying {0} changes nothing on the plate in the first {1} recorded steps: "
                              "place '{0} $' in the scenario where the value should act",
     "{0} zu variieren ändert auf der Platte in den ersten {1} aufgezeichneten Schritten nichts: "
     "'{0} $' im Szenario dorthin setzen, wo der Wert wirken soll"},
    {C::VariedBeforeCreations, "varying {0} changes nothing on the plate in the first {1} recorded steps: "
                               "Create Pts gives its agents 80 / 30 whatever the scroll bars show, so place "
                               "'{0} $' after the creations",
     "{0} zu variieren ändert auf der Platte in den ersten {1} aufgezeichneten Schritten nichts: "
     "Create Pts gibt seinen Punkten 80 / 30, was auch die Schieberegler zeigen, also '{0} $' nach die "
     "Erzeugungen setzen"},
    {C::TooManyRuns, "the sweep would make {0} runs, more than the {1} a sweep may have",
     "die Versuchsreihe hätte {0} Läufe, mehr als die {1}, die eine Versuchsreihe haben darf"},
    {C::OutputIsInput, "{0} '{1}' is {2}: an output never replaces an input",
     "{0} '{1}' ist {2}: eine Ausgabe ersetzt nie eine Eingabe"},
    {C::PartialNotThisSweep, "'{0}' holds another sweep's runs, or is damaged: remove it, or write to another --csv",
     "'{0}' enthält die Läufe einer anderen Versuchsreihe oder ist beschädigt: entfernen oder in eine andere --csv "
     "schreiben"},
    {C::PageWritesNoFiles, "'{0}' writes a file, which the page does not do",
     "„{0}“ schreibt eine Datei, und das tut die Seite nicht"},
    {C::LinkDamaged, "the link is damaged: it holds no scenario", "der Link ist beschädigt: er enthält kein Szenario"},
    {C::LinkLoadsNoState, "the link loads '{0}', and a link cannot bring a state with it: share a session with its state",
     "der Link lädt „{0}“, und ein Link kann keinen Zustand mitbringen: die Sitzung mit ihrem Zustand weitergeben"},
    {C::SessionNeedsState, "the session loads '{0}': choose that file together with the session",
     "die Sitzung lädt „{0}“: diese Datei bitte zusammen mit der Sitzung auswählen"},
    {C::PageStateTooLarge, "not enough memory: the state has {0} MB, the page loads {1} MB at most",
     "Zu wenig Arbeitsspeicher: der Zustand hat {0} MB, die Seite lädt höchstens {1} MB"},
    {C::PageMemoryForState, "not enough memory for a state of {0} MB", "Zu wenig Arbeitsspeicher für einen Zustand von {0} MB"},
    {C::StateLinkTooLong,
     "as a link the plate takes {0} KiB, more than the {1} KiB a link holds: 'Zustand speichern' gives it as a file",
     "als Link braucht die Platte {0} KiB, mehr als die {1} KiB, die ein Link fasst: „Zustand speichern“ gibt sie als Datei"},
    {C::StateLinkDamaged, "the link is damaged: it holds no plate", "der Link ist beschädigt: er enthält keine Platte"},
    {C::ListIndexBeyond, "list index beyond the maximum ({0})", "Listenindex überschreitet das Maximum ({0})"},
    {C::ListTooMany, "too many entries in the list ({0})", "Zu viele Einträge in der Liste ({0})"},
    {C::InvalidFloatOperation, "invalid floating-point operation", "Ungültige Gleitkommaoperation"},
};

// Catches a code added at the end of the enum without a row, which InOrder alone would let through
// because the rows that do exist still match. Count_ must stay the last enumerator, since its
// value serves as the number of codes.
static_assert(std::size(kCatalogue) == static_cast<std::size_t>(ReasonCode::Count_), "one entry per code");

// Proves that row k describes code k, the rule that lets ReasonWords use a code directly as an
// index. Being constexpr, it runs in the compiler and costs nothing in the program.
constexpr bool InOrder() {
  // The enumerators have no explicit values, so they count up from None at 0. If the rows for
  // System (1) and Text (2) were swapped, k = 1 would meet code 2 and the build would stop,
  // although the number of rows is still right.
  for (std::size_t k = 0; k < std::size(kCatalogue); ++k)
    if (static_cast<std::size_t>(kCatalogue[k].code) != k) return false;
  // Says only that the rows present are in place, not that there are enough of them; the size
  // assertion above covers that half.
  return true;
}
// Without this check a misplaced row would still compile, and a failure would be reported with
// another code's words.
static_assert(InOrder(), "the catalogue follows the enum");

// The system's reasons as glibc says them in German.
const std::pair<int, const char*> kGermanSystem[] = {
    {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
    {EACCES, "Keine Berechtigung"},
    {EPERM, "Die Operation ist nicht erlaubt"},
    {EISDIR, "Ist ein Verzeichnis"},
    {ENOTDIR, "Ist kein Verzeichnis"},
    {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
    {EDQUOT, "Der zugewiesene Plattenplatz (Quota) ist überschritten"},
    {EROFS, "Dateisystem ist nur lesbar"},
    {ELOOP, "Zu viele Ebenen aus symbolischen Links"},
    {ENXIO, "Kein solches Gerät oder Adresse"},
    {ENODEV, "Kein passendes Gerät gefunden"},
    {EIO, "Eingabe-/Ausgabefehler"},
    {ENAMETOOLONG, "Der Dateiname ist zu lang"},
    {EFBIG, "Die Datei ist zu groß"},
    {EMFILE, "Zu viele offene Dateien"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {ENOMEM, "Nicht genügend Hauptspeicher verfügbar"},
    {EINVAL, "Das Argument ist ungültig"},
    {EBUSY, "Das Gerät oder die Ressource ist belegt"},
    {ETXTBSY, "Das Programm kann nicht geschrieben werden, es wird ausgeführt"},
    {EEXIST, "Die Datei existiert bereits"},
    {EXDEV, "Ungültiger Link über Gerätegrenzen hinweg"},
    {EPIPE, "Datenübergabe unterbrochen (broken pipe)"},
    {EAGAIN, "Die Ressource ist zur Zeit nicht verfügbar"},
    {EINTR, "Unterbrochener Systemaufruf"},
    {ESPIPE, "Ungültiger Seek-Befehl"},
    {EBADF, "Ungültiger Dateideskriptor"},
};

// Gives the words for a System reason, whose errno travels as decimal text because arguments are
// strings (see Reason::FromErrno). GermanSystemWords is defined further down; its declaration in
// the header makes the call possible here.
std::string SystemWords(const std::string& number, Language language) {
  // Text that does not begin with a number becomes 0, which then goes through the same lookups as
  // any other error number.
  const int error = std::atoi(number.c_str());
  if (language == Language::German) {
    // The table covers a selection of errors, so a null result is an ordinary outcome here and
    // leads to the numbered fallback.
    if (const char* german = GermanSystemWords(error)) return german;
    // Appends the argument as it came, not the parsed value, so the reader still gets the number
    // to look up: an errno of 0, which has no row, gives "Systemfehler 0".
    return "Systemfehler " + number;
  }
  // The returned std::string takes a copy at once, which matters because a later strerror call may
  // overwrite the buffer it points to.
  return std::strerror(error);
}

}  // namespace

// Looks up the raw template, with its placeholders still in it; Reason::In does the filling. The
// caller must not free the result. None yields an empty string and not null, so a null result
// means that the code has no row.
const char* ReasonWords(ReasonCode code, Language language) {
  const auto k = static_cast<std::size_t>(code);
  // A ReasonCode can hold any 16-bit value through a cast, and Count_ itself is one past the last
  // row. Both must stop here, before the index reads beyond the array.
  if (k >= std::size(kCatalogue)) return nullptr;
  return language == Language::German ? kCatalogue[k].german : kCatalogue[k].english;
}

// Searches the table row by row, since errno values are sparse and differ between platforms, so
// they cannot serve as an index the way the codes do. The result points to a literal and stays
// valid.
const char* GermanSystemWords(int error) {
  for (const auto& [code, german] : kGermanSystem)
    if (code == error) return german;
  return nullptr;
}

std::string Reason::In(Language language) const {
  // Must come before the catalogue lookup: the row for System is just "{0}", which would print the
  // bare error number. A System reason built without arguments is treated as errno 0.
  if (code == ReasonCode::System) return SystemWords(args.empty() ? "0" : args[0], language);
  const char* words = ReasonWords(code, language);
  // The loop below dereferences the pointer, so a code without a row ends here with an empty
  // string.
  if (!words) return {};
  std::string text;
  // Walks the template only, never the text already built. An argument that itself contains "{0}"
  // or "{r}", say from a file name, therefore appears literally and is not expanded again.
  for (const char* p = words; *p; ++p) {
    // The tests run left to right and stop at the terminating NUL: p[2] is read only once p[1] is
    // known not to be the end, so a template ending in '{' is not read past its end.
    if (p[0] == '{' && p[1] && p[2] == '}') {
      if (p[1] == 'r') {
        // The whole wrapped sentence goes in, in the same language, and may contain a further
        // wrapped reason. The nesting ends because each reason holds its inner one by value. With
        // no inner reason the placeholder simply vanishes.
        if (!inner.empty()) text += inner.front().In(language);
        // Two steps here and one from the loop's ++p pass the three characters of the placeholder.
        p += 2;
        continue;
      }
      // A single digit is all the syntax allows, so a template can address ten arguments at most,
      // {0} to {9}.
      if (p[1] >= '0' && p[1] <= '9') {
        const auto k = static_cast<std::size_t>(p[1] - '0');
        // A missing argument leaves a gap instead of failing: Truncated with only "120" reads
        // "truncated (120 bytes, the header announces )". Arguments that no placeholder names are
        // ignored.
        if (k < args.size()) text += args[k];
        p += 2;
        continue;
      }
    }
    // Also takes a brace that opens no known placeholder, so "{x}" would come out unchanged.
    // Copying byte by byte keeps umlauts whole, because in UTF-8 no byte of a multi-byte character
    // equals '{'.
    text += *p;
  }
  return text;
}

// Formats the complete sentence first and then writes it as one string, so a field width set on
// the stream applies to the sentence as a whole.
std::ostream& operator<<(std::ostream& out, const Reason& reason) { return out << reason.English(); }

std::string Reason::English() const { return In(Language::English); }
std::string Reason::German() const { return In(Language::German); }

}  // namespace mp
