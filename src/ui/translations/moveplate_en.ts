<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="de_DE">
<context>
    <name>MovePlate</name>
    <message>
        <source>
Achtung: </source>
        <translation>
Note: </translation>
    </message>
    <message>
        <source>
Beenden und die Ergebnisse verwerfen?</source>
        <translation>
Quit and discard the results?</translation>
    </message>
    <message>
        <source> (Mittel der letzten %1)</source>
        <translation> (mean of the last %1)</translation>
    </message>
    <message>
        <source> (Mittel)</source>
        <translation> (mean)</translation>
    </message>
    <message>
        <source> · abgebrochen (nur ganze Läufe behalten)</source>
        <translation> · cancelled (whole runs kept only)</translation>
    </message>
    <message>
        <source> · fertig</source>
        <translation> · done</translation>
    </message>
    <message>
        <source> · noch etwa %1 s</source>
        <translation> · about %1 s to go</translation>
    </message>
    <message>
        <source> · Speichergrenze erreicht: die ersten Läufe behalten (höchstens %1 Werte)</source>
        <translation> · memory bound reached: the first runs kept (at most %1 values)</translation>
    </message>
    <message>
        <source>%1 Bindungen frei</source>
        <translation>%1 bonds free</translation>
    </message>
    <message>
        <source>%1 bis %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>%1 bis %2, Schritt %3</source>
        <translation>%1 to %2, step %3</translation>
    </message>
    <message>
        <source>%1 fehlgeschlagen: </source>
        <translation>%1 failed: </translation>
    </message>
    <message>
        <source>%1 ist keine ganze Zahl</source>
        <translation>%1 is not a whole number</translation>
    </message>
    <message>
        <source>%1 ist zu groß: der Seed ist eine Zahl von 0 bis 4294967295.</source>
        <translation>%1 is too large: the seed is a number from 0 to 4294967295.</translation>
    </message>
    <message>
        <source>%1 liegt außerhalb von %2 bis %3</source>
        <translation>%1 lies outside %2 to %3</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 sind mehr als %2 Werte</source>
        <translation>%1 are more than %2 values</translation>
    </message>
    <message>
        <source>%1 von %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>%1 von %2 · %3 s vergangen</source>
        <translation>%1 of %2 · %3 s passed</translation>
    </message>
    <message>
        <source>%1 · etwa %2</source>
        <translation>%1 · about %2</translation>
    </message>
    <message>
        <source>%1: der Anfang liegt hinter dem Ende</source>
        <translation>%1: the start lies beyond the end</translation>
    </message>
    <message>
        <source>%1: ein Wert fehlt zwischen den Kommas</source>
        <translation>%1: a value is missing between the commas</translation>
    </message>
    <message>
        <source>%1: hier gilt „an“ oder „aus“</source>
        <translation>%1: this takes “on” or “off”</translation>
    </message>
    <message>
        <source>&amp;100 %</source>
        <translation>&amp;100 %</translation>
    </message>
    <message>
        <source>&amp;200 %</source>
        <translation>&amp;200 %</translation>
    </message>
    <message>
        <source>&amp;Ansicht</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Beispiele</source>
        <translation>E&amp;xamples</translation>
    </message>
    <message>
        <source>&amp;Datei</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Deutsch</source>
        <translation>&amp;Deutsch</translation>
    </message>
    <message>
        <source>&amp;English</source>
        <translation>&amp;English</translation>
    </message>
    <message>
        <source>&amp;Größe</source>
        <translation>&amp;Size</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Läufe gleichzeitig:</source>
        <translation>&amp;Runs at once:</translation>
    </message>
    <message>
        <source>&amp;Messen alle … Schritte:</source>
        <translation>&amp;Measure every … steps:</translation>
    </message>
    <message>
        <source>&amp;passend</source>
        <translation>&amp;fit to window</translation>
    </message>
    <message>
        <source>&amp;Sprache</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>&amp;Szenario:</source>
        <translation>&amp;Scenario:</translation>
    </message>
    <message>
        <source>&amp;Zellen markieren:</source>
        <translation>&amp;Mark cells:</translation>
    </message>
    <message>
        <source>. Schritt</source>
        <translation>. step</translation>
    </message>
    <message>
        <source>1 Bindung frei</source>
        <translation>1 bond free</translation>
    </message>
    <message>
        <source>1 Lauf</source>
        <translation>1 run</translation>
    </message>
    <message>
        <source>1&amp;50 %</source>
        <translation>1&amp;50 %</translation>
    </message>
    <message>
        <source>100 %</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>100 neue Punkte: 24 rote, 25 blaue, 51 gelbe</source>
        <translation>100 new points: 24 red, 25 blue, 51 yellow</translation>
    </message>
    <message>
        <source>150 %</source>
        <translation>150 %</translation>
    </message>
    <message>
        <source>200 %</source>
        <translation>200 %</translation>
    </message>
    <message>
        <source>50 neue blaue Punkte</source>
        <translation>50 new blue points</translation>
    </message>
    <message>
        <source>50 neue gelbe Punkte</source>
        <translation>50 new yellow points</translation>
    </message>
    <message>
        <source>;;Alle Dateien (*)</source>
        <translation>;;All files (*)</translation>
    </message>
    <message>
        <source>&lt;b&gt;Anzeigen:&lt;/b&gt; "Schritte:" zählt die Schritte, "Schritte/s:" misst das Tempo, "Rot / Blau / Gelb:" zählt die Punkte je Farbe, "Bindungen:" die Bindungen, "Cluster:" die verbundenen Gruppen und "Größter Cluster:" die Punkte der größten.&lt;br&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;Monitors:&lt;/b&gt; "Steps:" counts the steps, "Steps/s:" measures the pace, "Red / Blue / Yellow:" counts the points of each colour, "Bonds:" the bonds, "Clusters:" the connected groups and "Largest cluster:" the points of the largest.&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Die Platte:&lt;/b&gt; Ein Klick setzt einen roten Knoten an die Maus. Die Maus stößt die Punkte in ihrem Radius ab oder zieht sie an (der Kreis zeigt ihn). Ein Rechtsklick auf einen Punkt zeigt ihn im Feld "Punkt" rechts und hebt seine Nachbarn (weiß) und Verbindungen (grün) hervor; ein Rechtsklick daneben hebt die Auswahl auf.&lt;br&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;The plate:&lt;/b&gt; A click sets a red node at the mouse. The mouse repels or attracts the points within its radius (the circle shows it). A right click on a point shows it in the field "Point" on the right and marks its neighbours (white) and links (green); a right click beside it lets it go.&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Die Regel:&lt;/b&gt; Rote Knoten verbinden sich mit roten Nachbarn und bleiben stehen. Blaue und gelbe Anlagerer lagern sich an rote Nachbarn an und fahren mit ihnen mit. Jeder Nachbar vor dem ersten roten stößt einen Punkt zufällig an; wer näher als der Mindestabstand kommt, wird gebremst. Unter der Platte zählt ein Feld die Punkte (blau −55, gelb +50 je 3 × 3 Zellen): Blaue lagern sich nur an, wo es nicht positiv ist, gelbe nur, wo es nicht negativ ist.&lt;br&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;The rule:&lt;/b&gt; Red nodes bond with red neighbours and stop. Blue and yellow attachers attach to red neighbours and ride along with them. Every neighbour before the first red one gives a point a random kick; a point closer than the minimum distance is slowed. Under the plate a field counts the points (blue −55, yellow +50 per 3 × 3 cells): blue points attach only where it is not positive, yellow ones only where it is not negative.&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Knöpfe:&lt;/b&gt; "Create Pts" setzt 100 gemischte Punkte, "Create Blues" und "Create Yellows" je 50 blaue oder gelbe; "Delete 100 Pts" entfernt die 100 zuletzt gesetzten. "Pause" hält an und macht weiter (angehalten ist das Fenster rot); "Step" macht dann genau einen Schritt. "Attract/Repel" schaltet die Maus zwischen Abstoßen und Anziehen um.&lt;br&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;Buttons:&lt;/b&gt; "Create Pts" sets 100 mixed points, "Create Blues" and "Create Yellows" 50 blue or yellow ones; "Delete 100 Pts" removes the 100 set last. "Pause" halts and goes on (halted, the window is red); "Step" then takes exactly one step. "Attract/Repel" switches the mouse between repelling and attracting.&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Menü Ansicht:&lt;/b&gt;</source>
        <translation>&lt;b&gt;View menu:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Menü Ansicht:&lt;/b&gt; "Nur sichtbare Bilder zeichnen" lässt die Schritte laufen und zeichnet nur, was der Bildschirm zeigen kann; "Sprache" wählt Deutsch oder English, "Größe" zeigt die ganze Platte mit ihren Knöpfen in 100 %, 150 %, 200 % oder "passend" zum Fenster.&lt;br&gt;</source>
        <translation>&lt;b&gt;View menu:&lt;/b&gt; "Draw visible pictures only" lets the steps run and draws only what the screen can show; "Language" chooses Deutsch or English, "Size" shows the whole plate with its buttons at 100 %, 150 %, 200 % or "fit to window".&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Menü Beispiele:&lt;/b&gt; vorbereitete Szenarien mit einem Text, was sie zeigen und was Sie ausprobieren können; "Beispiele beim Start anbieten" zeigt die Auswahl bei jedem Start.&lt;br&gt;</source>
        <translation>&lt;b&gt;Examples menu:&lt;/b&gt; prepared scenarios with a text on what they show and what you can try; "Offer examples at start" shows the choice at every start.&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Menü Datei:&lt;/b&gt; "Neu" beginnt von vorn (Einstellungen bleiben), "Laden…" und "Speichern…" sichern den ganzen Zustand, "Bild speichern…" schreibt ein PNG, "Video aufnehmen…" ein Video ("Videoaufnahme beenden" schließt es), "Daten exportieren…" den Verlauf, "Sitzung aufzeichnen…" schreibt alles, was Sie tun, als Szenario für moveplate-script, "Szenario abspielen…" spielt ein Szenario im Fenster ab (Pause und Step wirken dabei), "Beenden" schließt das Fenster.&lt;br&gt;</source>
        <translation>&lt;b&gt;File menu:&lt;/b&gt; "New" starts afresh (the settings stay), "Load…" and "Save…" keep the whole state, "Save picture…" writes a PNG, "Record video…" a video ("Stop recording the video" closes it), "Export data…" the history, "Record session…" writes everything you do as a scenario for moveplate-script, "Play scenario…" plays a scenario in the window (Pause and Step work meanwhile), "Quit" closes the window.&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Menü Experiment:&lt;/b&gt; "Neues Experiment…" lässt die Platte in vielen Läufen nebeneinander laufen: Start ist "wie die Platte jetzt" oder ein Szenario; jede Einstellung und "Zellen markieren" bleibt fest (Feld leer) oder nimmt eine Liste ("10, 30, 50") oder einen Bereich ("10 bis 90, Schritt 10"), dazu Seeds, Schritte je Lauf, wie oft gemessen wird und wie viele Läufe gleichzeitig laufen. Die Läufe rechnen im Hintergrund, die Platte läuft weiter; das Fenster "Experiment" zeigt den Fortschritt ("Abbrechen" behält jeden ganzen Lauf), die Tabelle und ein Diagramm: eine Messgröße gegen eine Einstellung mit Mittel und Standardabweichung über die Seeds, bei zwei Einstellungen als Farbkarte. Ein Doppelklick auf eine Zeile oder einen Punkt spielt den Lauf auf der Platte ab. "Experiment speichern…" schreibt den Plan als Datei, die "Experiment öffnen…", moveplate-script sweep --plan und Python lesen; "Befehl kopieren" gibt die passende Befehlszeile.&lt;br&gt;</source>
        <translation>&lt;b&gt;Experiment menu:&lt;/b&gt; "New experiment…" runs the plate in many runs side by side: the start is "as the plate is now" or a scenario; each setting and "Mark cells" stays fixed (field empty) or takes a list ("10, 30, 50") or a range ("10 to 90, step 10"), with seeds, steps a run, how often to measure and how many runs at once. The runs compute in the background while the plate goes on; the window "Experiment" shows the progress ("Cancel" keeps every whole run), the table and a chart: a measure against a setting with mean and standard deviation over the seeds, for two settings as a colour map. A double click on a row or a point plays the run on the plate. "Save experiment…" writes the plan as a file that "Open experiment…", moveplate-script sweep --plan and Python read; "Copy command" gives the matching command line.&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Menü Hilfe:&lt;/b&gt; "Kurzanleitung" ist dieser Text, "Über" nennt Version und Qt.</source>
        <translation>&lt;b&gt;Help menu:&lt;/b&gt; "Guide" is this text, "About" names the version and Qt.</translation>
    </message>
    <message>
        <source>&lt;b&gt;MovePlate %1&lt;/b&gt;&lt;br&gt;Punkte, die sich verbinden, auf einer Platte von 777 × 450 Pixeln.&lt;br&gt;&lt;br&gt;Qt %2 (gebaut mit Qt %3)&lt;br&gt;Gebaut am %4</source>
        <translation>&lt;b&gt;MovePlate %1&lt;/b&gt;&lt;br&gt;Points that bond, on a plate of 777 × 450 pixels.&lt;br&gt;&lt;br&gt;Qt %2 (built with Qt %3)&lt;br&gt;Built on %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Rechts:&lt;/b&gt; Der "Verlauf" zeichnet die Zahlen über die Schritte, ab dem ersten Schritt mit Punkten; ein Häkchen der Legende zeigt oder verbirgt eine Linie (Rot, Blau, Gelb, Angelagert, Größter Cluster, Bindungen). "Seed:" ist der Startwert des Zufalls (0 bis 4294967295; 0 ist der voreingestellte Wert), er gilt sofort und bei "Neu". "Maus:" sagt, ob die Maus abstößt oder anzieht. "Daten: jeder 1. Schritt" wählt, welche Schritte "Daten exportieren…" als CSV schreibt. "Schritte je Aufnahmebild:" gilt für Videos. "Punkt:" zeigt den Punkt des letzten Rechtsklicks.&lt;br&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;On the right:&lt;/b&gt; The "History" plots the numbers over the steps, from the first step with points; a tick in the legend shows or hides a line (Red, Blue, Yellow, Attached, Largest cluster, Bonds). "Seed:" is the random start (0 to 4294967295; 0 is the preset), taking effect at once and at "New". "Mouse:" says whether the mouse repels or attracts. "Data: every 1. step" chooses which steps "Export data…" writes as CSV. "Steps a video frame:" applies to videos. "Point:" shows the point of the last right click.&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Schieber und Schalter:&lt;/b&gt; "MausRadius:" ist der Radius der Maus (0: keine Kraft), "Mindestabstand:" der Abstand, unter dem ein Punkt gebremst wird, "Anlager Dist. Blau:" und "Anlager Dist. Gelb:" die Reichweite, in der blaue und gelbe Anlagerer binden. "Zellen markieren" schaltet das Feld samt seiner Regel ein und aus. "Tempo:" begrenzt die Schritte je Sekunde (1 bis 1000, ganz rechts: so schnell wie möglich). "Anzahl Knotenpunkte:" zählt die Punkte.&lt;br&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;Bars and switches:&lt;/b&gt; "Mouse radius:" is the mouse's radius (0: no force), "Minimum distance:" the distance below which a point is slowed, "Attach dist. blue:" and "Attach dist. yellow:" the reach within which blue and yellow attachers bond. "Mark cells" switches the field and its rule on and off. "Tempo:" limits the steps a second (1 to 1000, far right: as fast as possible). "Number of points:" counts the points.&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Erste Schritte&lt;/h3&gt;&lt;ol&gt;</source>
        <translation>&lt;h3&gt;First steps&lt;/h3&gt;&lt;ol&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Nachschlagen&lt;/h3&gt;&lt;b&gt;MovePlate&lt;/b&gt; bewegt Punkte auf einer Platte von 777 × 450 Pixeln.&lt;br&gt;&lt;br&gt;</source>
        <translation>&lt;h3&gt;Reference&lt;/h3&gt;&lt;b&gt;MovePlate&lt;/b&gt; moves points on a plate of 777 × 450 pixels.&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;Klicken Sie auf "Create Pts": 100 Punkte erscheinen auf der Platte und bewegen sich; rote verbinden sich (rote Linien), blaue und gelbe lagern sich an.&lt;/li&gt;</source>
        <translation>&lt;li&gt;Click "Create Pts": 100 points appear on the plate and move; red ones bond (red lines), blue and yellow ones attach.&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;Speichern Sie das Bild mit "Datei &gt; Bild speichern…" (Strg+E); "Datei &gt; Speichern…" (Strg+S) sichert die ganze Platte, "Datei &gt; Laden…" holt sie zurück.&lt;/li&gt;&lt;/ol&gt;</source>
        <translation>&lt;li&gt;Save the picture with "File &gt; Save picture…" (Ctrl+E); "File &gt; Save…" (Ctrl+S) keeps the whole plate, "File &gt; Load…" brings it back.&lt;/li&gt;&lt;/ol&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;Ziehen Sie den Schieber "Anlager Dist. Gelb:" nach rechts: die gelben Punkte lagern sich nun aus größerer Entfernung an, rechts wächst die Linie "Größter Cluster".&lt;/li&gt;</source>
        <translation>&lt;li&gt;Drag the bar "Attach dist. yellow:" to the right: the points now attach from farther away, and on the right the line "Largest cluster" grows.&lt;/li&gt;</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Abspielen abgebrochen:
</source>
        <translation>Playing stopped:
</translation>
    </message>
    <message>
        <source>Abspielen fehlgeschlagen</source>
        <translation>Playing failed</translation>
    </message>
    <message>
        <source>am letzten Schritt</source>
        <translation>at the last step</translation>
    </message>
    <message>
        <source>an</source>
        <translation>on</translation>
    </message>
    <message>
        <source>Angehalten</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Angelagert</source>
        <translation>Attached</translation>
    </message>
    <message>
        <source>angelagert</source>
        <translation>attached</translation>
    </message>
    <message>
        <source>angelagert an Punkt %1</source>
        <translation>attached to point %1</translation>
    </message>
    <message>
        <source>Anlager Dist. &amp;Blau:</source>
        <translation>Attach dist. &amp;blue:</translation>
    </message>
    <message>
        <source>Anlager Dist. &amp;Gelb:</source>
        <translation>Attach dist. &amp;yellow:</translation>
    </message>
    <message>
        <source>Anlager Dist. Blau</source>
        <translation>Attach dist. blue</translation>
    </message>
    <message>
        <source>Anlager Dist. Blau:</source>
        <translation>Attach dist. blue:</translation>
    </message>
    <message>
        <source>Anlager Dist. Gelb</source>
        <translation>Attach dist. yellow</translation>
    </message>
    <message>
        <source>Anlager Dist. Gelb:</source>
        <translation>Attach dist. yellow:</translation>
    </message>
    <message>
        <source>Anzahl</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>Anzahl der Punkte je Farbe, angelagerte Anlagerer, der größte Cluster und Bindungen über die Schritte</source>
        <translation>Points of each colour, attached attachers, the largest cluster and bonds over the steps</translation>
    </message>
    <message>
        <source>Anzahl Knotenpunkte:</source>
        <translation>Number of points:</translation>
    </message>
    <message>
        <source>Aufnahme fehlgeschlagen</source>
        <translation>Recording failed</translation>
    </message>
    <message>
        <source>aus</source>
        <translation>off</translation>
    </message>
    <message>
        <source>ausgabe</source>
        <translation>output</translation>
    </message>
    <message>
        <source>Ausgabe speichern</source>
        <translation>Save output</translation>
    </message>
    <message>
        <source>Ausgabe speichern…</source>
        <translation>Save output…</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Befehl kopieren</source>
        <translation>Copy command</translation>
    </message>
    <message>
        <source>Befehl kopiert:
</source>
        <translation>Command copied:
</translation>
    </message>
    <message>
        <source>Beim Start anbieten</source>
        <translation>Offer at start</translation>
    </message>
    <message>
        <source>Beispiel</source>
        <translation>Example</translation>
    </message>
    <message>
        <source>Beispiel öffnen fehlgeschlagen</source>
        <translation>Opening the example failed</translation>
    </message>
    <message>
        <source>Beispiele</source>
        <translation>Examples</translation>
    </message>
    <message>
        <source>Beispiele beim Start anbieten</source>
        <translation>Offer examples at start</translation>
    </message>
    <message>
        <source>bild</source>
        <translation>picture</translation>
    </message>
    <message>
        <source>Bild speichern</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>Bild speichern fehlgeschlagen</source>
        <translation>Saving the picture failed</translation>
    </message>
    <message>
        <source>Bild speichern…</source>
        <translation>Save picture…</translation>
    </message>
    <message>
        <source>Bindungen</source>
        <translation>Bonds</translation>
    </message>
    <message>
        <source>Bindungen:</source>
        <translation>Bonds:</translation>
    </message>
    <message>
        <source>Blau</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Blaue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Cluster</source>
        <translation>Clusters</translation>
    </message>
    <message>
        <source>Cluster:</source>
        <translation>Clusters:</translation>
    </message>
    <message>
        <source>CSV exportieren</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>CSV exportieren…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>CSV-Datei (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>Das Experiment hat %1, mehr als %2: das kann lange dauern. Starten?</source>
        <translation>The experiment has %1, more than %2: that may take long. Start?</translation>
    </message>
    <message>
        <source>daten</source>
        <translation>data</translation>
    </message>
    <message>
        <source>Daten exportieren</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>Daten exportieren…</source>
        <translation>Export data…</translation>
    </message>
    <message>
        <source>Daten: jeder </source>
        <translation>Data: every </translation>
    </message>
    <message>
        <source>der Schritt muss größer als 0 sein, nicht %1</source>
        <translation>the step must be greater than 0, not %1</translation>
    </message>
    <message>
        <source>Der Zustand der Platte lässt sich nicht sichern:
</source>
        <translation>The plate's state cannot be saved:
</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Diagramm als PNG</source>
        <translation>Chart as PNG</translation>
    </message>
    <message>
        <source>Diagramm als PNG…</source>
        <translation>Chart as PNG…</translation>
    </message>
    <message>
        <source>Diagramm als SVG</source>
        <translation>Chart as SVG</translation>
    </message>
    <message>
        <source>Diagramm als SVG…</source>
        <translation>Chart as SVG…</translation>
    </message>
    <message>
        <source>Die Befehlszeile von moveplate-script, die dieselbe Tabelle gibt (auch für Slurm und Python)</source>
        <translation>The moveplate-script command line that gives the same table (also for Slurm and Python)</translation>
    </message>
    <message>
        <source>Die Beispiele:</source>
        <translation>The examples:</translation>
    </message>
    <message>
        <source>Die Daten sind voll (%1 Zeilen): bitte ein größeres Intervall wählen, sonst kommen keine weiteren Schritte hinzu.</source>
        <translation>The data are full (%1 rows): please choose a larger interval, or no further steps are added.</translation>
    </message>
    <message>
        <source>Die Ergebnisse des Experiments (%1) sind in keiner exportierten CSV-Datei.</source>
        <translation>The experiment's results (%1) are in no exported CSV file.</translation>
    </message>
    <message>
        <source>Die Maus stößt die Punkte in ihrem Radius ab oder zieht sie an</source>
        <translation>The mouse repels or attracts the points within its radius</translation>
    </message>
    <message>
        <source>Die Schritte laufen weiter; gezeichnet wird nur, was der Bildschirm zeigen kann</source>
        <translation>The steps go on; only what the screen can show is drawn</translation>
    </message>
    <message>
        <source>E&amp;xperiment</source>
        <translation>Ex&amp;periment</translation>
    </message>
    <message>
        <source>Ein Beispiel beginnt auf einer neuen Platte: die %1 Punkte dieser Platte gehen verloren.
Beispiel „%2“ öffnen?</source>
        <translation>An example begins on a new plate: the %1 points of this plate are lost.
Open the example “%2”?</translation>
    </message>
    <message>
        <source>Ein Beispiel öffnen oder mit einer leeren Platte beginnen:</source>
        <translation>Open an example or begin with an empty plate:</translation>
    </message>
    <message>
        <source>Ein Experiment läuft: %1 sind fertig.</source>
        <translation>An experiment is running: %1 are done.</translation>
    </message>
    <message>
        <source>Ein Feld ist nicht in Ordnung.</source>
        <translation>A field is not in order.</translation>
    </message>
    <message>
        <source>Ein Schritt, solange angehalten</source>
        <translation>One step, while halted</translation>
    </message>
    <message>
        <source>Ein Szenario beginnt auf einer neuen Platte: die %1 Punkte dieser Platte gehen verloren.
Szenario „%2“ abspielen?</source>
        <translation>A scenario begins on a new plate: the %1 points of this plate are lost.
Play the scenario “%2”?</translation>
    </message>
    <message>
        <source>eine Liste „1, 5, 9“ oder „1 bis 10“ (0 bis 4294967295)</source>
        <translation>a list “1, 5, 9” or “1 to 10” (0 to 4294967295)</translation>
    </message>
    <message>
        <source>Einstellungen:</source>
        <translation>Settings:</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Entfernt die 100 zuletzt gesetzten Punkte</source>
        <translation>Removes the 100 points set last</translation>
    </message>
    <message>
        <source>Es wird schon ein Szenario abgespielt.</source>
        <translation>A scenario is already playing.</translation>
    </message>
    <message>
        <source>Experiment</source>
        <translation>Experiment</translation>
    </message>
    <message>
        <source>Experiment abgebrochen: </source>
        <translation>Experiment cancelled: </translation>
    </message>
    <message>
        <source>Experiment fehlgeschlagen: </source>
        <translation>Experiment failed: </translation>
    </message>
    <message>
        <source>Experiment speichern</source>
        <translation>Save experiment</translation>
    </message>
    <message>
        <source>Experiment speichern fehlgeschlagen: </source>
        <translation>Saving the experiment failed: </translation>
    </message>
    <message>
        <source>Experiment speichern…</source>
        <translation>Save experiment…</translation>
    </message>
    <message>
        <source>Experiment öffnen</source>
        <translation>Open experiment</translation>
    </message>
    <message>
        <source>Experiment öffnen fehlgeschlagen: </source>
        <translation>Opening the experiment failed: </translation>
    </message>
    <message>
        <source>Experiment öffnen…</source>
        <translation>Open experiment…</translation>
    </message>
    <message>
        <source>Experiment: %1 von %2</source>
        <translation>Experiment: %1 of %2</translation>
    </message>
    <message>
        <source>Experiment: abgebrochen</source>
        <translation>Experiment: cancelled</translation>
    </message>
    <message>
        <source>Experiment: fertig</source>
        <translation>Experiment: done</translation>
    </message>
    <message>
        <source>Export fehlgeschlagen</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>fest: %1</source>
        <translation>fixed: %1</translation>
    </message>
    <message>
        <source>frei</source>
        <translation>free</translation>
    </message>
    <message>
        <source>gebunden</source>
        <translation>bonded</translation>
    </message>
    <message>
        <source>gebunden an Punkt %1</source>
        <translation>bonded to point %1</translation>
    </message>
    <message>
        <source>Gebundene Blaue</source>
        <translation>Bonded blue</translation>
    </message>
    <message>
        <source>Gebundene Gelbe</source>
        <translation>Bonded yellow</translation>
    </message>
    <message>
        <source>gegen:</source>
        <translation>against:</translation>
    </message>
    <message>
        <source>Gelb</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Gelbe</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Gespeichert: </source>
        <translation>Saved: </translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Größter Cluster</source>
        <translation>Largest cluster</translation>
    </message>
    <message>
        <source>Größter Cluster:</source>
        <translation>Largest cluster:</translation>
    </message>
    <message>
        <source>Hält die Platte an (das Fenster wird rot) oder lässt sie weiterlaufen</source>
        <translation>Halts the plate (the window turns red) or lets it run on</translation>
    </message>
    <message>
        <source>Höchstens so viele Schritte je Sekunde (1 bis 1000, ganz rechts: so schnell wie möglich)</source>
        <translation>At most so many steps a second (1 to 1000, far right: as fast as possible)</translation>
    </message>
    <message>
        <source>In Anlagerdistanz</source>
        <translation>Within attach distance</translation>
    </message>
    <message>
        <source>keine Bindung frei</source>
        <translation>no bond free</translation>
    </message>
    <message>
        <source>keine Werte</source>
        <translation>no values</translation>
    </message>
    <message>
        <source>Kraft der Maus</source>
        <translation>Mouse force</translation>
    </message>
    <message>
        <source>Kurzanleitung</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>Laden fehlgeschlagen</source>
        <translation>Loading failed</translation>
    </message>
    <message>
        <source>Laden…</source>
        <translation>Load…</translation>
    </message>
    <message>
        <source>Lauf</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Lauf des Experiments</source>
        <translation>Run of the experiment</translation>
    </message>
    <message>
        <source>leer: fest; eine Liste „10, 30, 50“ oder „10 bis 90, Schritt 10“ (von %1 bis %2)</source>
        <translation>empty: fixed; a list “10, 30, 50” or “10 to 90, step 10” (from %1 to %2)</translation>
    </message>
    <message>
        <source>leer: fest; „an, aus“: beide</source>
        <translation>empty: fixed; “on, off”: both</translation>
    </message>
    <message>
        <source>Leere Platte</source>
        <translation>Empty plate</translation>
    </message>
    <message>
        <source>Linie zeigen oder verbergen</source>
        <translation>Show or hide the line</translation>
    </message>
    <message>
        <source>Läufe</source>
        <translation>runs</translation>
    </message>
    <message>
        <source>Läufen</source>
        <translation>runs</translation>
    </message>
    <message>
        <source>Maus&amp;Radius:</source>
        <translation>Mouse &amp;radius:</translation>
    </message>
    <message>
        <source>Maus: Abstoßen</source>
        <translation>Mouse: repel</translation>
    </message>
    <message>
        <source>Maus: Anziehen</source>
        <translation>Mouse: attract</translation>
    </message>
    <message>
        <source>MausRadius</source>
        <translation>Mouse radius</translation>
    </message>
    <message>
        <source>MausRadius:</source>
        <translation>Mouse radius:</translation>
    </message>
    <message>
        <source>mehr als %1 Werte</source>
        <translation>more than %1 values</translation>
    </message>
    <message>
        <source>Messgröße:</source>
        <translation>Measure:</translation>
    </message>
    <message>
        <source>Min&amp;destabstand:</source>
        <translation>Minimum &amp;distance:</translation>
    </message>
    <message>
        <source>Mindestabstand</source>
        <translation>Minimum distance</translation>
    </message>
    <message>
        <source>Mindestabstand:</source>
        <translation>Minimum distance:</translation>
    </message>
    <message>
        <source>Mittel</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>Mittel der letzten Messungen</source>
        <translation>mean of the last measurements</translation>
    </message>
    <message>
        <source>MovePlate-Szenario (*.mps)</source>
        <translation>MovePlate scenario (*.mps)</translation>
    </message>
    <message>
        <source>MovePlate-Szenario (*.mps);;Alle Dateien (*)</source>
        <translation>MovePlate scenario (*.mps);;All files (*)</translation>
    </message>
    <message>
        <source>MovePlate-Versuchsplan (*.mpplan)</source>
        <translation>MovePlate experiment plan (*.mpplan)</translation>
    </message>
    <message>
        <source>MovePlate-Zustand (*.mpstate)</source>
        <translation>MovePlate state (*.mpstate)</translation>
    </message>
    <message>
        <source>MovePlate-Zustand (*.mpstate);;Alle Dateien (*)</source>
        <translation>MovePlate state (*.mpstate);;All files (*)</translation>
    </message>
    <message>
        <source>MP4-Video (*.mp4)</source>
        <translation>MP4 video (*.mp4)</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Neues Experiment</source>
        <translation>New experiment</translation>
    </message>
    <message>
        <source>Neues Experiment…</source>
        <translation>New experiment…</translation>
    </message>
    <message>
        <source>Noch kein Experiment: „Neues Experiment…“ legt eines an, sein Dialog kann den Plan auch speichern.</source>
        <translation>No experiment yet: “New experiment…” makes one, and its dialog can save the plan too.</translation>
    </message>
    <message>
        <source>Nur sichtbare Bilder zeichnen</source>
        <translation>Draw visible pictures only</translation>
    </message>
    <message>
        <source>Nur Ziffern: der Seed ist eine Zahl von 0 bis 4294967295.</source>
        <translation>Digits only: the seed is a number from 0 to 4294967295.</translation>
    </message>
    <message>
        <source>Nächster Nachbar: %1, Abstand %2
</source>
        <translation>Nearest neighbour: %1, distance %2
</translation>
    </message>
    <message>
        <source>Nächster Nachbar: keiner
</source>
        <translation>Nearest neighbour: none
</translation>
    </message>
    <message>
        <source>passend</source>
        <translation>fit to window</translation>
    </message>
    <message>
        <source>Plan speichern…</source>
        <translation>Save plan…</translation>
    </message>
    <message>
        <source>platte</source>
        <translation>plate</translation>
    </message>
    <message>
        <source>PNG-Bild (*.png)</source>
        <translation>PNG picture (*.png)</translation>
    </message>
    <message>
        <source>Punkt %1: %2
Ort: %3, %4
Geschwindigkeit: %5, %6
%7, %8
Anlagerdistanz: %9
</source>
        <translation>Point %1: %2
Place: %3, %4
Velocity: %5, %6
%7, %8
Attach distance: %9
</translation>
    </message>
    <message>
        <source>Punkt: Rechtsklick auf einen Punkt der Platte</source>
        <translation>Point: right-click a point on the plate</translation>
    </message>
    <message>
        <source>Punkte</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Punkte in Clustern</source>
        <translation>Points in clusters</translation>
    </message>
    <message>
        <source>Radius, in dem die Maus die Punkte anstößt (0: keine Kraft)</source>
        <translation>Radius within which the mouse pushes the points (0: no force)</translation>
    </message>
    <message>
        <source>Rechtsklick auf einen Punkt zeigt ihn hier; Rechtsklick daneben hebt die Auswahl auf</source>
        <translation>A right click on a point shows it here; a right click beside it lets it go</translation>
    </message>
    <message>
        <source>Reichweite, in der blaue Punkte sich an rote anlagern</source>
        <translation>Reach within which blue points attach to red ones</translation>
    </message>
    <message>
        <source>Reichweite, in der gelbe Punkte sich an rote anlagern</source>
        <translation>Reach within which yellow points attach to red ones</translation>
    </message>
    <message>
        <source>Rot</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Rot / Blau / Gelb:</source>
        <translation>Red / Blue / Yellow:</translation>
    </message>
    <message>
        <source>Rote</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>S&amp;eeds:</source>
        <translation>S&amp;eeds:</translation>
    </message>
    <message>
        <source>Sc&amp;hritte je Lauf:</source>
        <translation>Ste&amp;ps a run:</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Schreibt jeden behaltenen Schritt seit "Neu" oder dem Laden als CSV-Datei</source>
        <translation>Writes every kept step since "New" or the load as a CSV file</translation>
    </message>
    <message>
        <source>Schritt</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Schritte je Aufnahmebild: </source>
        <translation>Steps a video frame: </translation>
    </message>
    <message>
        <source>Schritte/s:</source>
        <translation>Steps/s:</translation>
    </message>
    <message>
        <source>Schritte:</source>
        <translation>Steps:</translation>
    </message>
    <message>
        <source>Seed</source>
        <translation>Seed</translation>
    </message>
    <message>
        <source>Sitzung aufzeichnen</source>
        <translation>Record session</translation>
    </message>
    <message>
        <source>Sitzung aufzeichnen fehlgeschlagen</source>
        <translation>Recording the session failed</translation>
    </message>
    <message>
        <source>Sitzung aufzeichnen…</source>
        <translation>Record session…</translation>
    </message>
    <message>
        <source>Sitzung gespeichert: </source>
        <translation>Session saved: </translation>
    </message>
    <message>
        <source>Sitzung wird aufgezeichnet: </source>
        <translation>Recording session: </translation>
    </message>
    <message>
        <source>sitzung.mps</source>
        <translation>session.mps</translation>
    </message>
    <message>
        <source>Sitzungsaufzeichnung beenden</source>
        <translation>Stop recording the session</translation>
    </message>
    <message>
        <source>Speichern fehlgeschlagen</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>Speichern…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>start-%1.mpstate</source>
        <translation>start-%1.mpstate</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>Starten</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Startwert des Zufallsgenerators; gilt sofort und bei "Neu". 0 ist der voreingestellte Startwert.</source>
        <translation>The random generator's start; takes effect at once and at "New". 0 is the preset start.</translation>
    </message>
    <message>
        <source>SVG-Bild (*.svg)</source>
        <translation>SVG picture (*.svg)</translation>
    </message>
    <message>
        <source>Szenario abgebrochen: %1</source>
        <translation>Scenario stopped: %1</translation>
    </message>
    <message>
        <source>Szenario abspielen</source>
        <translation>Play scenario</translation>
    </message>
    <message>
        <source>Szenario abspielen…</source>
        <translation>Play scenario…</translation>
    </message>
    <message>
        <source>Szenario abspielen… (läuft)</source>
        <translation>Play scenario… (playing)</translation>
    </message>
    <message>
        <source>Szenario fehlt: </source>
        <translation>Scenario missing: </translation>
    </message>
    <message>
        <source>Szenario läuft: %1 – %2 %</source>
        <translation>Scenario playing: %1 – %2 %</translation>
    </message>
    <message>
        <source>Szenario zu Ende: %1, Schritt %2</source>
        <translation>Scenario ended: %1, step %2</translation>
    </message>
    <message>
        <source>Szenario öffnen</source>
        <translation>Open scenario</translation>
    </message>
    <message>
        <source>Szenario öffnen fehlgeschlagen: </source>
        <translation>Opening the scenario failed: </translation>
    </message>
    <message>
        <source>Szenario öffnen…</source>
        <translation>Open scenario…</translation>
    </message>
    <message>
        <source>Szenario-Ausgabe</source>
        <translation>Scenario output</translation>
    </message>
    <message>
        <source>Szenario: </source>
        <translation>Scenario: </translation>
    </message>
    <message>
        <source>Tempo: %1/s</source>
        <translation>Tempo: %1/s</translation>
    </message>
    <message>
        <source>Tempo: max</source>
        <translation>Tempo: max</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>Text (*.txt)</translation>
    </message>
    <message>
        <source>und:</source>
        <translation>and:</translation>
    </message>
    <message>
        <source>Verbindungen</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>History</translation>
    </message>
    <message>
        <source>video</source>
        <translation>video</translation>
    </message>
    <message>
        <source>Video aufnehmen</source>
        <translation>Record video</translation>
    </message>
    <message>
        <source>Video aufnehmen…</source>
        <translation>Record video…</translation>
    </message>
    <message>
        <source>Video gespeichert: %1 (%2 Bilder)</source>
        <translation>Video saved: %1 (%2 frames)</translation>
    </message>
    <message>
        <source>Video wird aufgenommen: </source>
        <translation>Recording video: </translation>
    </message>
    <message>
        <source>Video: %1 Bilder</source>
        <translation>Video: %1 frames</translation>
    </message>
    <message>
        <source>Videoaufnahme beenden</source>
        <translation>Stop recording the video</translation>
    </message>
    <message>
        <source>Welche Schritte "Daten exportieren…" schreibt: jeder, jeder zweite, …</source>
        <translation>Which steps "Export data…" writes: every one, every second, …</translation>
    </message>
    <message>
        <source>Wer einem anderen Punkt näher kommt, wird gebremst</source>
        <translation>A point that comes closer to another is slowed</translation>
    </message>
    <message>
        <source>wie die &amp;Platte jetzt</source>
        <translation>as the &amp;plate is now</translation>
    </message>
    <message>
        <source>Wie viele Schritte zwischen zwei Bildern einer Aufnahme liegen</source>
        <translation>How many steps lie between two frames of a recording</translation>
    </message>
    <message>
        <source>Worauf achten:</source>
        <translation>What to look for:</translation>
    </message>
    <message>
        <source>Während ein Szenario abgespielt wird, lässt sich keine Sitzung aufzeichnen.</source>
        <translation>While a scenario plays, no session can be recorded.</translation>
    </message>
    <message>
        <source>Während eine Sitzung aufgezeichnet wird, lässt sich kein Beispiel öffnen.</source>
        <translation>While a session is being recorded, no example can be opened.</translation>
    </message>
    <message>
        <source>Während eine Sitzung aufgezeichnet wird, lässt sich kein Lauf abspielen.</source>
        <translation>While a session is being recorded, no run can be played.</translation>
    </message>
    <message>
        <source>Während eine Sitzung aufgezeichnet wird, lässt sich kein Szenario abspielen.</source>
        <translation>While a session is being recorded, no scenario can be played.</translation>
    </message>
    <message>
        <source>Zeigt das Feld der Zellen und schaltet seine Regel ein oder aus</source>
        <translation>Shows the cells' field and switches its rule on or off</translation>
    </message>
    <message>
        <source>Zellen markieren</source>
        <translation>Mark cells</translation>
    </message>
    <message>
        <source>Zu wenig Arbeitsspeicher. Die Platte wurde zurückgesetzt.</source>
        <translation>Out of memory. The plate was reset.</translation>
    </message>
    <message>
        <source>Zum Ausprobieren:</source>
        <translation>Things to try:</translation>
    </message>
    <message>
        <source>Zustand %1</source>
        <translation>state %1</translation>
    </message>
    <message>
        <source>Zustand aus dem Plan: </source>
        <translation>State from the plan: </translation>
    </message>
    <message>
        <source>Zustand laden</source>
        <translation>Load state</translation>
    </message>
    <message>
        <source>Zustand speichern</source>
        <translation>Save state</translation>
    </message>
    <message>
        <source>± 1 Standardabweichung</source>
        <translation>± 1 standard deviation</translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Über</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Über MovePlate</source>
        <translation>About MovePlate</translation>
    </message>
    <message>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
</context>
</TS>
