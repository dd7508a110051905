/*
 * Gives the user German texts: for reasons from the core and the system, for Qt's own dialogs, and
 * for the two help texts. GermanReason runs a finished English message through two tables, first
 * the system's error texts and then the core's phrases, and leaves what neither knows as it is.
 * InstallGermanTranslations sets the locale and loads Qt's catalogue, and needs the application
 * object for it. AboutText and GuideText return rich text and depend on neither.
 */
#include "german.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The system's reasons as glibc says them in German.
const std::pair<int, const char*> kSystem[] = {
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
};

// The core's own reasons, phrase by phrase; the first that matches wins for
// its part of the text.
const std::pair<const char*, const char*> kPhrases[] = {
    {R"(not a MovePlate state file)", "keine MovePlate-Zustandsdatei"},
    {R"(truncated \(the header is incomplete\))", "abgeschnitten (der Dateikopf ist unvollständig)"},
    {R"(truncated \((\d+) bytes, the header announces (\d+)\))", "abgeschnitten (\\1 Bytes, der Dateikopf kündigt \\2 an)"},
    {R"(written by a newer MovePlate \(format (\d+); this one reads up to (\d+)\))",
     "von einem neueren MovePlate geschrieben (Format \\1; dieses liest bis Format \\2)"},
    {R"(format version 0)", "Formatversion 0"},
    {R"(unknown flags (\d+))", "unbekannte Kennzeichen \\1"},
    {R"(data after the end)", "Daten nach dem Ende"},
    {R"(an impossible size: (\d+) bytes unpacked from (\d+))", "eine unmögliche Größe: \\1 Bytes entpackt aus \\2"},
    {R"(the data does not match its checksum)", "die Daten passen nicht zu ihrer Prüfsumme"},
    {R"(the data does not describe a plate)", "die Daten beschreiben keine Platte"},
    {R"(the mouse radius (-?\d+) is outside)", "der Mausradius \\1 liegt außerhalb von"},
    {R"(the minimum distance (-?\d+) is outside)", "der Mindestabstand \\1 liegt außerhalb von"},
    {R"(the yellow attach distance (-?\d+) is outside)", "die Anlagerdistanz Gelb \\1 liegt außerhalb von"},
    {R"(the blue attach distance (-?\d+) is outside)", "die Anlagerdistanz Blau \\1 liegt außerhalb von"},
    {R"(a yes/no field holds (\d+))", "ein Ja/Nein-Feld enthält \\1"},
    {R"(the force sign is (-?\d+))", "das Vorzeichen der Mauskraft ist \\1"},
    {R"(the step counter is (-?\d+))", "der Schrittzähler ist \\1"},
    {R"(the bond count is (-?\d+))", "die Zahl der Bindungen ist \\1"},
    {R"(the grid is not 78 x 45)", "das Gitter ist nicht 78 × 45"},
    {R"(agent (\d+)'s kind is (-?\d+))", "die Art von Punkt \\1 ist \\2"},
    {R"(agent (\d+)'s velocity is not a finite number)", "die Geschwindigkeit von Punkt \\1 ist keine endliche Zahl"},
    {R"(agent (\d+)'s bond state is (-?\d+))", "der Bindungszustand von Punkt \\1 ist \\2"},
    {R"(the longest list \((\d+)\) is shorter than the list)", "die längste Liste (\\1) ist kürzer als die Liste"},
    {R"(the counts of red, blue and yellow agents disagree with the agents)",
     "die Zahlen roter, blauer und gelber Punkte passen nicht zu den Punkten"},
    {R"(agent (\d+) links to position (\d+), outside the list)", "Punkt \\1 ist mit Position \\2 verbunden, außerhalb der Liste"},
    {R"(agent (\d+) has a neighbour at position (\d+), where the list never reached)",
     "Punkt \\1 hat einen Nachbarn an Position \\2, so weit reichte die Liste nie"},
    {R"(: short\))", ": zu kurz)"},
    {R"(damaged \()", "beschädigt ("},
    {R"(not a regular file, character device or FIFO)", "keine gewöhnliche Datei, kein Zeichengerät und kein FIFO"},
    {R"(video recording is not installed \(([^ ]+) was not found beside the program\))",
     "Videoaufnahme ist nicht installiert (\\1 liegt nicht neben dem Programm)"},
    {R"(video recording cannot be loaded: )", "Videoaufnahme lässt sich nicht laden: "},
    {R"(no video encoder in this FFmpeg build)", "dieses FFmpeg hat keinen Video-Encoder"},
    {R"(cannot convert the pictures)", "die Bilder lassen sich nicht umwandeln"},
    {R"(out of memory)", "kein Speicher mehr"},
    {R"(^line (\d+): )", "Zeile \\1: "},
    {R"(unknown command )", "unbekannter Befehl "},
    {R"(missing argument to )", "es fehlt ein Wert für "},
    {R"(extra argument to )", "ein Wert zu viel für "},
    {R"('cells' takes 'on' or 'off')", "'cells' nimmt 'on' oder 'off'"},
    {R"('seed' takes a number from 0 to 4294967295, not )", "'seed' nimmt eine Zahl von 0 bis 4294967295, nicht "},
    {R"(' takes a count of 1 or more, not )", "' nimmt eine Anzahl ab 1, nicht "},
    {R"( is not a 32-bit integer)", " ist keine 32-Bit-Ganzzahl"},
    {R"('step' takes a count of 0 or more)", "'step' nimmt eine Anzahl ab 0"},
    {R"(larger than (\d+) MiB, the most a scenario may hold)", "größer als \\1 MiB, mehr darf ein Szenario nicht sein"},
    {R"(cannot write )", "kann nicht schreiben: "},
    {R"(cannot save )", "kann nicht speichern: "},
    {R"(cannot load )", "kann nicht laden: "},
    {R"(memory ran out in '([a-z-]+)' with (\d+) agents on the plate)",
     "der Arbeitsspeicher reichte nicht bei '\\1' mit \\2 Punkten auf der Platte"},
    {R"(the folder's name holds a blank or '#', which a scenario cannot name)",
     "der Ordnername enthält ein Leerzeichen oder '#', das ein Szenario nicht nennen kann"},
    {R"(cannot keep the loaded state beside the session: )", "der geladene Zustand lässt sich nicht neben der Sitzung ablegen: "},
};

}  // namespace

// Replaces parts instead of looking up whole sentences, so a file name or number in the middle
// stays. "cannot load a.mpstate: No such file or directory" first gets its end from kSystem, then
// its beginning from kPhrases: "kann nicht laden: a.mpstate: Datei oder Verzeichnis nicht
// gefunden". Each call goes through both tables in full and builds every pattern anew, so it suits
// single messages rather than a loop.
QString GermanReason(const std::string& why) {
  QString text = QString::fromStdString(why);
  // The table holds codes, not English texts: strerror gives the wording this system uses, and
  // that is searched for literally. The wording follows the process's locale, so a match needs a
  // message made under the same one. strerror's buffer may be overwritten by its next call; the
  // QString made here is a copy.
  for (const auto& [code, german] : kSystem) text.replace(QString::fromUtf8(std::strerror(code)), QString::fromUtf8(german));
  for (const auto& [english, german] : kPhrases) text.replace(QRegularExpression(english), QString::fromUtf8(german));
  return text;
}

// The QCoreApplication must exist already. Texts fetched before the call stay in their old
// language unless their widgets answer the LanguageChange event. False means that Qt's German
// catalogue did not load; Qt's own texts then stay untranslated, but the default locale is German
// all the same.
bool InstallGermanTranslations() {
  // Applies to every QLocale made without arguments from here on, so numbers formatted through one
  // get a decimal comma. QString::arg keeps the point for places such as %1 and follows this
  // locale only for %L1.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // installTranslator takes no ownership, so the application as parent keeps the translator alive
  // and deletes it at the end.
  auto* qt = new QTranslator(QCoreApplication::instance());
  // The name is put together from "qtbase", "_" and the locale, as in qtbase_de.qm, and looked for
  // in Qt's own translations folder.
  if (!qt->load(QLocale(QLocale::German), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete qt;
    return false;
  }
  QCoreApplication::installTranslator(qt);
  return true;
}

QString AboutText() {
  // qVersion() is the Qt library running now, QT_VERSION_STR the one compiled against; with a
  // shared Qt they can differ. The four-argument arg() fills all places in one pass. The values
  // enter the rich text unescaped, so they must not hold markup characters.
  return QString("<b>MovePlate %1</b><br>Punkte, die sich verbinden, auf einer Platte von 777 × 450 Pixeln.<br><br>"
                 "Qt %2 (gebaut mit Qt %3)<br>Gebaut am %4")
      .arg(MOVEPLATE_VERSION, qVersion(), QT_VERSION_STR, MOVEPLATE_BUILD_DATE);
}

// The figures and labels are written out here, not taken from the code that uses them: when the
// plate's size, the field's −55 and +50, a button's count or a label changes, this text has to be
// changed by hand.
QString GuideText() {
  // The pieces are joined with nothing between them, so one that ends within a sentence needs its
  // own blank at the end. Paragraphs come from the break tags, not from the source's lines. The
  // bytes are read as UTF-8, so this source must stay UTF-8 for × and the umlauts to show.
  return QString::fromUtf8(
      "<b>MovePlate</b> bewegt Punkte auf einer Platte von 777 × 450 Pixeln.<br><br>"
      "<b>Die Regel:</b> Rote Knoten verbinden sich mit roten Nachbarn und bleiben stehen. Blaue und gelbe "
      "Anlagerer lagern sich an rote Nachbarn an und fahren mit ihnen mit. Jeder Nachbar vor dem ersten roten "
      "stößt einen Punkt zufällig an; wer näher als der Mindestabstand kommt, wird gebremst. Unter der Platte "
      "zählt ein Feld die Punkte (blau −55, gelb +50 je 3 × 3 Zellen): Blaue lagern sich nur an, wo es nicht "
      "positiv ist, gelbe nur, wo es nicht negativ ist.<br><br>"
      "<b>Die Platte:</b> Ein Klick setzt einen roten Knoten an die Maus. Die Maus stößt die Punkte in ihrem "
      "Radius ab oder zieht sie an (der Kreis zeigt ihn). Ein Rechtsklick auf einen Punkt zeigt ihn im Feld "
      "\"Punkt\" rechts und hebt seine Nachbarn (weiß) und Verbindungen (grün) hervor; ein Rechtsklick daneben "
      "hebt die Auswahl auf.<br><br>"
      "<b>Knöpfe:</b> \"Create Pts\" setzt 100 gemischte Punkte, \"Create Blues\" und \"Create Yellows\" je 50 "
      "blaue oder gelbe; \"Delete 100 Pts\" entfernt die 100 zuletzt gesetzten. \"Pause\" hält an und macht "
      "weiter (angehalten ist das Fenster rot); \"Step\" macht dann genau einen Schritt. \"Attract/Repel\" "
      "schaltet die Maus zwischen Abstoßen und Anziehen um.<br><br>"
      "<b>Schieber und Schalter:</b> \"MausRadius:\" ist der Radius der Maus (0: keine Kraft), "
      "\"Mindestabstand:\" der Abstand, unter dem ein Punkt gebremst wird, \"Anlager Dist. Blau:\" und "
      "\"Anlager Dist. Gelb:\" die Reichweite, in der blaue und gelbe Anlagerer binden. \"Zellen markieren\" "
      "schaltet das Feld samt seiner Regel ein und aus. \"Tempo:\" begrenzt die Schritte je Sekunde (1 bis "
      "1000, ganz rechts: so schnell wie möglich). \"Anzahl Knotenpunkte:\" zählt die Punkte.<br><br>"
      "<b>Anzeigen:</b> \"Schritte:\" zählt die Schritte, \"Schritte/s:\" misst das Tempo, "
      "\"Rot / Blau / Gelb:\" zählt die Punkte je Farbe, \"Bindungen:\" die Bindungen, \"Cluster:\" die "
      "verbundenen Gruppen und \"Größter Cluster:\" die Punkte der größten.<br><br>"
      "<b>Rechts:</b> Der \"Verlauf\" zeichnet die Zahlen über die Schritte, ab dem ersten Schritt mit Punkten; "
      "ein Häkchen der Legende zeigt oder verbirgt eine Linie (Rot, Blau, Gelb, Angelagert, Größter Cluster, "
      "Bindungen). \"Seed:\" ist der Startwert des Zufalls (0 bis 4294967295; 0 ist das ursprüngliche "
      "Programm), er gilt sofort und bei \"Neu\". \"Maus:\" sagt, ob die Maus abstößt oder anzieht. "
      "\"Daten: jeder 1. Schritt\" wählt, welche Schritte \"Daten exportieren…\" als CSV schreibt. "
      "\"Schritte je Aufnahmebild:\" gilt für Videos. \"Punkt:\" zeigt den Punkt des letzten Rechtsklicks.<br><br>"
      "<b>Menü Datei:</b> \"Neu\" beginnt von vorn (Einstellungen bleiben), \"Laden…\" und \"Speichern…\" "
      "sichern den ganzen Zustand, \"Bild speichern…\" schreibt ein PNG, \"Aufnahme starten\" ein Video, "
      "\"Daten exportieren…\" den Verlauf, \"Sitzung aufzeichnen…\" schreibt alles, was Sie tun, als Szenario "
      "für moveplate-script, \"Szenario abspielen…\" spielt ein Szenario im Fenster ab (Pause und Step "
      "wirken dabei), \"Beenden\" schließt das Fenster.<br>"
      "<b>Menü Ansicht:</b> \"Nur sichtbare Bilder zeichnen\" lässt die Schritte laufen und zeichnet nur, "
      "was der Bildschirm zeigen kann.<br>"
      "<b>Menü Hilfe:</b> \"Kurzanleitung\" ist dieser Text, \"Über\" nennt Version und Qt.");
}
