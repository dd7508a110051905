/*
 * Builds the HTML for the guide and the "Über" box. Both functions look their German sources up
 * through Tr when they are called, so a result is in the language of that moment and has to be
 * asked for again after a switch. GuideText joins translated paragraphs and then inserts the
 * titles from the example library, so the list of examples follows the library without a change to
 * the guide.
 */
#include "guide_text.h"

#include <QStringList>

#include "example_library.h"

// The two Qt numbers can differ: qVersion() is the library the program runs with, QT_VERSION_STR
// the one it was compiled against. One arg call with four values fills %1 to %4 in a single pass,
// so a value that itself held a percent sign and a digit would not be filled again.
QString AboutText() {
  // The two adjacent literals are one string and thus one key for the translator. A change to a
  // single character here makes the lookup miss, and the German source is shown in English too
  // until the translation file has the new key.
  return Tr("<b>MovePlate %1</b><br>Punkte, die sich verbinden, auf einer Platte von 777 × 450 Pixeln.<br><br>"
            "Qt %2 (gebaut mit Qt %3)<br>Gebaut am %4")
      .arg(MOVEPLATE_VERSION, qVersion(), QT_VERSION_STR, MOVEPLATE_BUILD_DATE);
}

// The pieces are joined in array order and share markup: the numbered list opens in the first
// piece and closes in the fourth. A piece that is moved, or a translation that drops such a tag,
// changes how the paragraphs after it are shown.
QString GuideText() {
  // A piece a paragraph, each translated on its own.
  static const char* const pieces[] = {
      "<h3>Erste Schritte</h3><ol>",
      "<li>Klicken Sie auf \"Create Pts\": 100 Punkte erscheinen auf der Platte und bewegen sich; rote verbinden sich (rote Linien), blaue und gelbe lagern sich an.</li>",
      "<li>Ziehen Sie den Schieber \"Anlager Dist. Gelb:\" nach rechts: die gelben Punkte lagern sich nun aus größerer Entfernung an, rechts wächst die Linie \"Größter Cluster\".</li>",
      "<li>Speichern Sie das Bild mit \"Datei > Bild speichern…\" (Strg+E); \"Datei > Speichern…\" (Strg+S) sichert die ganze Platte, \"Datei > Laden…\" holt sie zurück.</li></ol>",
      "<h3>Nachschlagen</h3><b>MovePlate</b> bewegt Punkte auf einer Platte von 777 × 450 Pixeln.<br><br>",
      "<b>Die Regel:</b> Rote Knoten verbinden sich mit roten Nachbarn und bleiben stehen. Blaue und gelbe Anlagerer lagern sich an rote Nachbarn an und fahren mit ihnen mit. Jeder Nachbar vor dem ersten roten stößt einen Punkt zufällig an; wer näher als der Mindestabstand kommt, wird gebremst. Unter der Platte zählt ein Feld die Punkte (blau −55, gelb +50 je 3 × 3 Zellen): Blaue lagern sich nur an, wo es nicht positiv ist, gelbe nur, wo es nicht negativ ist.<br><br>",
      "<b>Die Platte:</b> Ein Klick setzt einen roten Knoten an die Maus. Die Maus stößt die Punkte in ihrem Radius ab oder zieht sie an (der Kreis zeigt ihn). Ein Rechtsklick auf einen Punkt zeigt ihn im Feld \"Punkt\" rechts und hebt seine Nachbarn (weiß) und Verbindungen (grün) hervor; ein Rechtsklick daneben hebt die Auswahl auf.<br><br>",
      "<b>Knöpfe:</b> \"Create Pts\" setzt 100 gemischte Punkte, \"Create Blues\" und \"Create Yellows\" je 50 blaue oder gelbe; \"Delete 100 Pts\" entfernt die 100 zuletzt gesetzten. \"Pause\" hält an und macht weiter (angehalten ist das Fenster rot); \"Step\" macht dann genau einen Schritt. \"Attract/Repel\" schaltet die Maus zwischen Abstoßen und Anziehen um.<br><br>",
      "<b>Schieber und Schalter:</b> \"MausRadius:\" ist der Radius der Maus (0: keine Kraft), \"Mindestabstand:\" der Abstand, unter dem ein Punkt gebremst wird, \"Anlager Dist. Blau:\" und \"Anlager Dist. Gelb:\" die Reichweite, in der blaue und gelbe Anlagerer binden. \"Zellen markieren\" schaltet das Feld samt seiner Regel ein und aus. \"Tempo:\" begrenzt die Schritte je Sekunde (1 bis 1000, ganz rechts: so schnell wie möglich). \"Anzahl Knotenpunkte:\" zählt die Punkte.<br><br>",
      "<b>Anzeigen:</b> \"Schritte:\" zählt die Schritte, \"Schritte/s:\" misst das Tempo, \"Rot / Blau / Gelb:\" zählt die Punkte je Farbe, \"Bindungen:\" die Bindungen, \"Cluster:\" die verbundenen Gruppen und \"Größter Cluster:\" die Punkte der größten.<br><br>",
      "<b>Rechts:</b> Der \"Verlauf\" zeichnet die Zahlen über die Schritte, ab dem ersten Schritt mit Punkten; ein Häkchen der Legende zeigt oder verbirgt eine Linie (Rot, Blau, Gelb, Angelagert, Größter Cluster, Bindungen). \"Seed:\" ist der Startwert des Zufalls (0 bis 4294967295; 0 ist der voreingestellte Wert), er gilt sofort und bei \"Neu\". \"Maus:\" sagt, ob die Maus abstößt oder anzieht. \"Daten: jeder 1. Schritt\" wählt, welche Schritte \"Daten exportieren…\" als CSV schreibt. \"Schritte je Aufnahmebild:\" gilt für Videos. \"Punkt:\" zeigt den Punkt des letzten Rechtsklicks.<br><br>",
      "<b>Menü Datei:</b> \"Neu\" beginnt von vorn (Einstellungen bleiben), \"Laden…\" und \"Speichern…\" sichern den ganzen Zustand, \"Bild speichern…\" schreibt ein PNG, \"Video aufnehmen…\" ein Video (\"Videoaufnahme beenden\" schließt es), \"Daten exportieren…\" den Verlauf, \"Sitzung aufzeichnen…\" schreibt alles, was Sie tun, als Szenario für moveplate-script, \"Szenario abspielen…\" spielt ein Szenario im Fenster ab (Pause und Step wirken dabei), \"Beenden\" schließt das Fenster.<br>",
      "<b>Menü Experiment:</b> \"Neues Experiment…\" lässt die Platte in vielen Läufen nebeneinander laufen: Start ist \"wie die Platte jetzt\" oder ein Szenario; jede Einstellung und \"Zellen markieren\" bleibt fest (Feld leer) oder nimmt eine Liste (\"10, 30, 50\") oder einen Bereich (\"10 bis 90, Schritt 10\"), dazu Seeds, Schritte je Lauf, wie oft gemessen wird und wie viele Läufe gleichzeitig laufen. Die Läufe rechnen im Hintergrund, die Platte läuft weiter; das Fenster \"Experiment\" zeigt den Fortschritt (\"Abbrechen\" behält jeden ganzen Lauf), die Tabelle und ein Diagramm: eine Messgröße gegen eine Einstellung mit Mittel und Standardabweichung über die Seeds, bei zwei Einstellungen als Farbkarte. Ein Doppelklick auf eine Zeile oder einen Punkt spielt den Lauf auf der Platte ab. \"Experiment speichern…\" schreibt den Plan als Datei, die \"Experiment öffnen…\", moveplate-script sweep --plan und Python lesen; \"Befehl kopieren\" gibt die passende Befehlszeile.<br>",
      "<b>Menü Beispiele:</b> vorbereitete Szenarien mit einem Text, was sie zeigen und was Sie ausprobieren können; \"Beispiele beim Start anbieten\" zeigt die Auswahl bei jedem Start.<br>",
      "<b>Menü Ansicht:</b> \"Nur sichtbare Bilder zeichnen\" lässt die Schritte laufen und zeichnet nur, was der Bildschirm zeigen kann; \"Sprache\" wählt Deutsch oder English, \"Größe\" zeigt die ganze Platte mit ihren Knöpfen in 100 %, 150 %, 200 % oder \"passend\" zum Fenster.<br>",
      "<b>Menü Hilfe:</b> \"Kurzanleitung\" ist dieser Text, \"Über\" nennt Version und Qt.",
  };
  // Starts empty and grows by one translated piece at a time. A piece without a translation comes
  // back from Tr as its German source, so one outdated paragraph leaves the others translated.
  QString text;
  for (const char* piece : pieces) text += Tr(piece);
  // The examples by name, as the menu lists them.
  QStringList titles;
  // The titles are plain text that goes into HTML, so an ampersand or angle bracket must be
  // escaped or it would be read as markup. They come from the example itself in the current
  // language, not from the translator.
  for (const Example& e : Examples()) titles << "„" + e.In(CurrentLanguage()).title.toHtmlEscaped() + "“";
  // The heading is a translation key of its own, apart from the paragraph it begins. Its
  // translation must match the start of the translated paragraph letter for letter for the
  // position to be found.
  const int at = text.indexOf(Tr("<b>Menü Ansicht:</b>"));
  // When the heading is not found, at is -1 and the list goes to the end of the text. Otherwise it
  // stands between the menu of examples and the view menu; the paragraph before ends in a line
  // break, and the list brings its own.
  return text.insert(at < 0 ? text.size() : at, "<b>" + Tr("Die Beispiele:") + "</b> " + titles.join(", ") + ".<br>");
}
