<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
  <context>
    <name>Application</name>
    <message>
      <source>Favourites not read (%1); the file is left as it is.</source>
      <translation>Favoriten nicht gelesen (%1); die Datei bleibt unverändert.</translation>
    </message>
    <message>
      <source>Playlist added: 1 channel</source>
      <translation>Wiedergabeliste hinzugefügt: 1 Sender</translation>
    </message>
    <message>
      <source>Playlist added: %1 channels</source>
      <translation>Wiedergabeliste hinzugefügt: %1 Sender</translation>
    </message>
    <message>
      <source>Favourite not saved: </source>
      <translation>Favorit nicht gespeichert: </translation>
    </message>
    <message>
      <source>Now: %1 (%2-%3)</source>
      <translation>Jetzt: %1 (%2-%3)</translation>
    </message>
    <message>
      <source>, %1 of %2 min</source>
      <translation>, %1 von %2 Min.</translation>
    </message>
    <message>
      <source>Next: %1 (%2)</source>
      <translation>Danach: %1 (%2)</translation>
    </message>
  </context>
  <context>
    <name>ChannelTuner</name>
    <message>
      <source>No channel %1 in this list</source>
      <translation>Kein Sender %1 in dieser Liste</translation>
    </message>
  </context>
  <context>
    <name>GuideLibrary</name>
    <message>
      <source>The guide cannot be refreshed: %1 cannot be written; the stored guide is shown.</source>
      <translation>Der Programmführer kann nicht aktualisiert werden: %1 ist nicht beschreibbar; der gespeicherte wird gezeigt.</translation>
    </message>
    <message>
      <source>Downloading guide %1</source>
      <translation>Programmführer %1 wird geladen</translation>
    </message>
    <message>
      <source>Reading guide %1</source>
      <translation>Programmführer %1 wird gelesen</translation>
    </message>
    <message>
      <source>The stored guide was damaged and has been made anew from its sources.</source>
      <translation>Der gespeicherte Programmführer war beschädigt und wurde aus seinen Quellen neu erstellt.</translation>
    </message>
    <message>
      <source>Guide %1 could not be refreshed (%2); the previous guide stays.</source>
      <translation>Programmführer %1 konnte nicht aktualisiert werden (%2); der bisherige bleibt.</translation>
    </message>
  </context>
  <context>
    <name>GuideWindow</name>
    <message>
      <source>Guide</source>
      <translation>Programmführer</translation>
    </message>
    <message>
      <source>Channels</source>
      <translation>Sender</translation>
    </message>
    <message>
      <source>◀ Earlier</source>
      <translation>◀ Früher</translation>
    </message>
    <message>
      <source>Later ▶</source>
      <translation>Später ▶</translation>
    </message>
    <message>
      <source>Time</source>
      <translation>Zeit</translation>
    </message>
    <message>
      <source>Title</source>
      <translation>Titel</translation>
    </message>
    <message>
      <source>Details</source>
      <translation>Details</translation>
    </message>
    <message>
      <source>Programmes</source>
      <translation>Sendungen</translation>
    </message>
    <message>
      <source>Programme details</source>
      <translation>Sendungsdetails</translation>
    </message>
    <message>
      <source>No guide for this channel</source>
      <translation>Kein Programmführer für diesen Sender</translation>
    </message>
    <message>
      <source>No programmes on this day</source>
      <translation>Keine Sendungen an diesem Tag</translation>
    </message>
    <message>
      <source>Tomorrow</source>
      <translation>Morgen</translation>
    </message>
    <message>
      <source>Today</source>
      <translation>Heute</translation>
    </message>
  </context>
  <context>
    <name>MainWindow</name>
    <message>
      <source>Picture</source>
      <translation>Bild</translation>
    </message>
    <message>
      <source>Full Screen</source>
      <translation>Vollbild</translation>
    </message>
    <message>
      <source>Always on Top</source>
      <translation>Immer im Vordergrund</translation>
    </message>
    <message>
      <source>Strip Extras</source>
      <translation>Ohne Beiwerk</translation>
    </message>
    <message>
      <source>Show or hide the channel panel</source>
      <translation>Senderleiste zeigen oder verbergen</translation>
    </message>
    <message>
      <source>Channel pages</source>
      <translation>Senderseiten</translation>
    </message>
    <message>
      <source>Vistrel channels</source>
      <translation>Vistrel-Sender</translation>
    </message>
    <message>
      <source>Year:</source>
      <translation>Jahr:</translation>
    </message>
    <message>
      <source>Country</source>
      <translation>Land</translation>
    </message>
    <message>
      <source>Select country</source>
      <translation>Land wählen</translation>
    </message>
    <message>
      <source>Apply country</source>
      <translation>Land anwenden</translation>
    </message>
    <message>
      <source>Volume:</source>
      <translation>Lautstärke:</translation>
    </message>
    <message>
      <source>Volume</source>
      <translation>Lautstärke</translation>
    </message>
    <message>
      <source>Lower volume</source>
      <translation>Leiser</translation>
    </message>
    <message>
      <source>Raise volume</source>
      <translation>Lauter</translation>
    </message>
    <message>
      <source>Vistrel is running in debug mode, if you believe this shouldn't be the case please reinstall the program from </source>
      <translation>Vistrel läuft im Testmodus. Falls das nicht so sein sollte, installieren Sie das Programm neu von </translation>
    </message>
    <message>
      <source>Unable to update your favorites. User file not found.</source>
      <translation>Ihre Favoriten können nicht aktualisiert werden. Benutzerdatei nicht gefunden.</translation>
    </message>
    <message>
      <source>Unable to update your favorites. </source>
      <translation>Ihre Favoriten können nicht aktualisiert werden. </translation>
    </message>
    <message>
      <source>Full screen</source>
      <translation>Vollbild</translation>
    </message>
    <message>
      <source>Always on top</source>
      <translation>Immer im Vordergrund</translation>
    </message>
    <message>
      <source>Strip extras</source>
      <translation>Ohne Beiwerk</translation>
    </message>
    <message>
      <source>Show channel panel</source>
      <translation>Senderleiste zeigen</translation>
    </message>
    <message>
      <source>Hide channel panel</source>
      <translation>Senderleiste verbergen</translation>
    </message>
    <message>
      <source>Remove from favourites</source>
      <translation>Aus den Favoriten entfernen</translation>
    </message>
    <message>
      <source>Add to favourites</source>
      <translation>Zu den Favoriten hinzufügen</translation>
    </message>
    <message>
      <source>What is on</source>
      <translation>Was läuft</translation>
    </message>
    <message>
      <source>Guide…</source>
      <translation>Programmführer…</translation>
    </message>
    <message>
      <source>Sound on</source>
      <translation>Ton an</translation>
    </message>
    <message>
      <source>Mute</source>
      <translation>Stumm</translation>
    </message>
    <message>
      <source>Keys</source>
      <translation>Tasten</translation>
    </message>
    <message>
      <source>Search…</source>
      <translation>Suchen…</translation>
    </message>
    <message>
      <source>Show favourites only</source>
      <translation>Nur Favoriten zeigen</translation>
    </message>
    <message>
      <source>Add guide address…</source>
      <translation>Adresse eines Programmführers hinzufügen…</translation>
    </message>
    <message>
      <source>Add guide address</source>
      <translation>Adresse eines Programmführers hinzufügen</translation>
    </message>
    <message>
      <source>Address of an XMLTV guide (http or https, gzip or not):</source>
      <translation>Adresse eines XMLTV-Programmführers (http oder https, mit oder ohne gzip):</translation>
    </message>
    <message>
      <source>Remove guide</source>
      <translation>Programmführer entfernen</translation>
    </message>
    <message>
      <source>Add playlist file…</source>
      <translation>Wiedergabelisten-Datei hinzufügen…</translation>
    </message>
    <message>
      <source>Add playlist address…</source>
      <translation>Adresse einer Wiedergabeliste hinzufügen…</translation>
    </message>
    <message>
      <source>Remove playlist</source>
      <translation>Wiedergabeliste entfernen</translation>
    </message>
    <message>
      <source>Playlists…</source>
      <translation>Wiedergabelisten…</translation>
    </message>
    <message>
      <source>No channels yet: right-click here to add a playlist, or start Vistrel with --primary ADDRESS (see vistrel --help)</source>
      <translation>Noch keine Sender: Rechtsklick hier fügt eine Wiedergabeliste hinzu, oder starten Sie Vistrel mit --primary ADRESSE (siehe vistrel --help)</translation>
    </message>
    <message>
      <source>Favourite</source>
      <translation>Favorit</translation>
    </message>
    <message>
      <source>★ Favourites only (right-click to show all)</source>
      <translation>★ Nur Favoriten (Rechtsklick zeigt alle)</translation>
    </message>
    <message>
      <source>Channel </source>
      <translation>Sender </translation>
    </message>
    <message>
      <source>Muted</source>
      <translation>Stumm</translation>
    </message>
    <message>
      <source>No favourites yet: right-click a channel to add it</source>
      <translation>Noch keine Favoriten: Rechtsklick auf einen Sender fügt ihn hinzu</translation>
    </message>
    <message>
      <source>Up / Down: previous / next channel (hold to run through the list)
Page Up / Page Down: a page of seven;  Home / End: first / last channel
0-9: a channel by its number (Enter starts it at once)
Backspace: back to the previous channel (again: toggle)
Ctrl+F or /: search;  Enter plays, Up / Down choose, Escape closes
F or double click on the picture: full screen;  Escape leaves it
M: mute;  + / -: volume
G: programme guide;  I: what is on</source>
      <translation>Auf / Ab: voriger / nächster Sender (gehalten: durch die Liste)
Bild auf / Bild ab: eine Seite von sieben;  Pos1 / Ende: erster / letzter Sender
0-9: ein Sender nach seiner Nummer (Eingabe startet ihn sofort)
Rücktaste: zurück zum vorigen Sender (nochmals: hin und her)
Strg+F oder /: suchen;  Eingabe spielt, Auf / Ab wählen, Esc schließt
F oder Doppelklick auf das Bild: Vollbild;  Esc beendet es
M: stumm;  + / -: Lautstärke
G: Programmführer;  I: was läuft</translation>
    </message>
  </context>
  <context>
    <name>PlaylistLibrary</name>
    <message>
      <source>; using the saved copy.</source>
      <translation>; die gespeicherte Kopie wird verwendet.</translation>
    </message>
    <message>
      <source>; no saved copy yet.</source>
      <translation>; noch keine gespeicherte Kopie.</translation>
    </message>
    <message>
      <source>Reading playlist %1</source>
      <translation>Wiedergabeliste %1 wird gelesen</translation>
    </message>
    <message>
      <source>Downloading playlist %1</source>
      <translation>Wiedergabeliste %1 wird geladen</translation>
    </message>
    <message>
      <source>Playlist %1 could not be refreshed (%2)%3</source>
      <translation>Wiedergabeliste %1 konnte nicht aktualisiert werden (%2)%3</translation>
    </message>
    <message>
      <source>Playlist %1 could not be read (%2)%3</source>
      <translation>Wiedergabeliste %1 konnte nicht gelesen werden (%2)%3</translation>
    </message>
  </context>
  <context>
    <name>PlaylistsWindow</name>
    <message>
      <source>Remove</source>
      <translation>Entfernen</translation>
    </message>
    <message>
      <source>Refresh</source>
      <translation>Aktualisieren</translation>
    </message>
    <message>
      <source>Playlists</source>
      <translation>Wiedergabelisten</translation>
    </message>
    <message>
      <source>Add file…</source>
      <translation>Datei hinzufügen…</translation>
    </message>
    <message>
      <source>Add address…</source>
      <translation>Adresse hinzufügen…</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>Schließen</translation>
    </message>
    <message>
      <source>Add playlist file</source>
      <translation>Wiedergabelisten-Datei hinzufügen</translation>
    </message>
    <message>
      <source>Playlists (*.m3u *.m3u8);;All files (*)</source>
      <translation>Wiedergabelisten (*.m3u *.m3u8);;Alle Dateien (*)</translation>
    </message>
    <message>
      <source>Add playlist address</source>
      <translation>Adresse einer Wiedergabeliste hinzufügen</translation>
    </message>
    <message>
      <source>Address of an M3U playlist (http or https):</source>
      <translation>Adresse einer M3U-Wiedergabeliste (http oder https):</translation>
    </message>
  </context>
  <context>
    <name>SearchField</name>
    <message>
      <source>Search channels</source>
      <translation>Sender suchen</translation>
    </message>
  </context>
  <context>
    <name>SplashWindow</name>
    <message>
      <source>Internet television on your desktop.</source>
      <translation>Internetfernsehen auf Ihrem Desktop.</translation>
    </message>
  </context>
  <context>
    <name>UpdateWindow</name>
    <message>
      <source>Updating Vistrel</source>
      <translation>Vistrel wird aktualisiert</translation>
    </message>
  </context>
  <context>
    <name>VideoSurface</name>
    <message>
      <source>Muted</source>
      <translation>Stumm</translation>
    </message>
    <message>
      <source>Connecting...</source>
      <translation>Verbindung wird hergestellt...</translation>
    </message>
    <message>
      <source>Channel unavailable</source>
      <translation>Sender nicht verfügbar</translation>
    </message>
    <message>
      <source>Stopped</source>
      <translation>Angehalten</translation>
    </message>
  </context>
</TS>