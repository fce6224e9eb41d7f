<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AccountAddress</name>
    <message>
        <source>Enter the server address</source>
        <translation>Geben Sie die Serveradresse ein</translation>
    </message>
    <message>
        <source>The server address is too long</source>
        <translation>Die Serveradresse ist zu lang</translation>
    </message>
    <message>
        <source>The server address contains spaces</source>
        <translation>Die Serveradresse enthält Leerzeichen</translation>
    </message>
    <message>
        <source>The server address must begin with http:// or https://</source>
        <translation>Die Serveradresse muss mit http:// oder https:// beginnen</translation>
    </message>
    <message>
        <source>Enter the user name and password in their own fields, not in the server address</source>
        <translation>Geben Sie Benutzername und Passwort in ihren eigenen Feldern ein, nicht in der Serveradresse</translation>
    </message>
    <message>
        <source>The server address names no valid host and port</source>
        <translation>Die Serveradresse nennt keinen gültigen Rechner und Port</translation>
    </message>
    <message>
        <source>The account address holds no user name (username=)</source>
        <translation>Die Kontoadresse enthält keinen Benutzernamen (username=)</translation>
    </message>
    <message>
        <source>The account address holds no password (password=)</source>
        <translation>Die Kontoadresse enthält kein Passwort (password=)</translation>
    </message>
    <message>
        <source>The user name or password holds control characters</source>
        <translation>Benutzername oder Passwort enthalten Steuerzeichen</translation>
    </message>
</context>
<context>
    <name>AccountDialog</name>
    <message>
        <source>Add account</source>
        <translation>Konto hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Server:</source>
        <translation>&amp;Server:</translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation>&amp;Benutzername:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>User &amp;agent:</source>
        <translation>User-&amp;Agent:</translation>
    </message>
    <message>
        <source>Enter the user name and the password.</source>
        <translation>Geben Sie den Benutzernamen und das Passwort ein.</translation>
    </message>
    <message>
        <source>Edit account</source>
        <translation>Konto bearbeiten</translation>
    </message>
</context>
<context>
    <name>AccountLibrary</name>
    <message>
        <source>Refreshing…</source>
        <translation>Wird aktualisiert …</translation>
    </message>
    <message>
        <source>Status unknown</source>
        <translation>Status unbekannt</translation>
    </message>
    <message>
        <source>expires %1</source>
        <translation>läuft ab am %1</translation>
    </message>
    <message>
        <source>never expires</source>
        <translation>läuft nie ab</translation>
    </message>
    <message>
        <source>connections %1 of %2</source>
        <translation>Verbindungen %1 von %2</translation>
    </message>
    <message>
        <source>1 channel</source>
        <translation>1 Sender</translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation>%1 Sender</translation>
    </message>
    <message>
        <source>Logging in to %1</source>
        <translation>Anmeldung bei %1</translation>
    </message>
    <message>
        <source>Account %1: %2; the kept channels stay.</source>
        <translation>Konto %1: %2; die gespeicherten Sender bleiben.</translation>
    </message>
    <message>
        <source>Account %1: %2</source>
        <translation>Konto %1: %2</translation>
    </message>
    <message>
        <source>Reading the channels of %1</source>
        <translation>Sender von %1 werden gelesen</translation>
    </message>
    <message>
        <source>Account %1 not changed: %2</source>
        <translation>Konto %1 nicht geändert: %2</translation>
    </message>
    <message>
        <source>it was removed</source>
        <translation>es wurde entfernt</translation>
    </message>
    <message>
        <source>The panel answers too slowly</source>
        <translation>Das Panel antwortet zu langsam</translation>
    </message>
</context>
<context>
    <name>AppSettings</name>
    <message>
        <source>Vistrel, a player for internet television channels.</source>
        <translation>Vistrel, ein Player für Internet-Fernsehsender.</translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation>Diese Hilfe zeigen.</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>Die Version zeigen.</translation>
    </message>
    <message>
        <source>Base address of the primary catalogue server (env VISTREL_PRIMARY).</source>
        <translation>Basisadresse des ersten Katalogservers (Umgebung VISTREL_PRIMARY).</translation>
    </message>
    <message>
        <source>Base address of the fallback catalogue server (env VISTREL_FALLBACK).</source>
        <translation>Basisadresse des Ersatz-Katalogservers (Umgebung VISTREL_FALLBACK).</translation>
    </message>
    <message>
        <source>Installation key sent to the catalogue servers (env VISTREL_KEY).</source>
        <translation>Installationsschlüssel, der an die Katalogserver geht (Umgebung VISTREL_KEY).</translation>
    </message>
    <message>
        <source>Start another copy even if one is running in the same folder (by default the running copy&apos;s window is brought to the front).</source>
        <translation>Eine weitere Kopie starten, auch wenn im selben Ordner eine läuft (sonst kommt das Fenster der laufenden Kopie nach vorn).</translation>
    </message>
    <message>
        <source>An M3U/M3U8 playlist (a file or an http(s) address) to add to the channel list; may be given more than once. Added playlists are remembered.</source>
        <translation>Eine M3U/M3U8-Wiedergabeliste (Datei oder http(s)-Adresse) für die Senderliste; mehrfach möglich. Hinzugefügte Listen werden gemerkt.</translation>
    </message>
    <message>
        <source>An XMLTV programme guide (a file or an http(s) address, gzip or not); may be given more than once. Added guides are remembered.</source>
        <translation>Ein XMLTV-Programmführer (Datei oder http(s)-Adresse, mit oder ohne gzip); mehrfach möglich. Hinzugefügte Programmführer werden gemerkt.</translation>
    </message>
    <message>
        <source>A provider account as one address, http://host:port/?username=U&amp;password=P (or the account&apos;s get.php address); may be given more than once. Added accounts are remembered. &quot;-&quot; reads the address from standard input, out of the process list.</source>
        <translation>Ein Anbieterkonto als eine Adresse, http://host:port/?username=U&amp;password=P (oder die get.php-Adresse des Kontos); darf mehrmals angegeben werden. Hinzugefügte Konten werden gemerkt. &quot;-&quot; liest die Adresse von der Standardeingabe, außerhalb der Prozessliste.</translation>
    </message>
</context>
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
    <message>
        <source>Account added: 1 channel</source>
        <translation>Konto hinzugefügt: 1 Sender</translation>
    </message>
    <message>
        <source>Account added: %1 channels</source>
        <translation>Konto hinzugefügt: %1 Sender</translation>
    </message>
    <message>
        <source>No password is kept for %1: add the account again.</source>
        <translation>Für %1 ist kein Passwort gespeichert: Fügen Sie das Konto erneut hinzu.</translation>
    </message>
    <message>
        <source>The account&apos;s password could not be kept; it is used for this run only.</source>
        <translation>Das Passwort des Kontos konnte nicht gespeichert werden; es gilt nur für diese Sitzung.</translation>
    </message>
    <message>
        <source>This channel has no archive</source>
        <translation>Dieser Sender hat kein Archiv</translation>
    </message>
    <message>
        <source>The guide does not say what runs now on this channel</source>
        <translation>Das Programm sagt nicht, was jetzt auf diesem Sender läuft</translation>
    </message>
    <message>
        <source>Choose a channel to record</source>
        <translation>Wählen Sie einen Sender zum Aufnehmen</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Every &quot;%1&quot; on %2 will be recorded</source>
        <translation>Jede Folge von „%1“ auf %2 wird aufgenommen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; will be recorded, %2-%3</source>
        <translation>„%1“ wird aufgenommen, %2-%3</translation>
    </message>
    <message>
        <source>You already have the account %1. Replace its password and user agent?</source>
        <translation>Das Konto %1 ist schon vorhanden. Passwort und User-Agent ersetzen?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Account %1 changed</source>
        <translation>Konto %1 geändert</translation>
    </message>
    <message>
        <source>A recording is running: stop it and close?</source>
        <translation>Eine Aufnahme läuft: beenden und schließen?</translation>
    </message>
    <message>
        <source>%1 recordings are running: stop them and close?</source>
        <translation>%1 Aufnahmen laufen: beenden und schließen?</translation>
    </message>
    <message>
        <source>A recording is due within the hour: close and miss it?</source>
        <translation>Innerhalb der nächsten Stunde ist eine Aufnahme fällig: schließen und sie verpassen?</translation>
    </message>
    <message>
        <source>%1 recordings are due within the hour: close and miss them?</source>
        <translation>Innerhalb der nächsten Stunde sind %1 Aufnahmen fällig: schließen und sie verpassen?</translation>
    </message>
    <message>
        <source>Settings that cannot be used were left out: %1</source>
        <translation>Nicht verwendbare Einstellungen wurden übergangen: %1</translation>
    </message>
</context>
<context>
    <name>ArchivePlayer</name>
    <message>
        <source>Archive unavailable for this programme</source>
        <translation>Archiv für diese Sendung nicht verfügbar</translation>
    </message>
    <message>
        <source>This channel has no archive</source>
        <translation>Dieser Sender hat kein Archiv</translation>
    </message>
    <message>
        <source>This programme is not in the channel&apos;s archive</source>
        <translation>Diese Sendung ist nicht im Archiv des Senders</translation>
    </message>
    <message>
        <source>The guide sends this programme to another server: not asked for</source>
        <translation>Der Programmführer verweist diese Sendung auf einen anderen Server: nicht angefragt</translation>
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
    <name>CommandTable</name>
    <message>
        <source>Previous channel</source>
        <translation>Voriger Sender</translation>
    </message>
    <message>
        <source>Next channel</source>
        <translation>Nächster Sender</translation>
    </message>
    <message>
        <source>Page up</source>
        <translation>Seite zurück</translation>
    </message>
    <message>
        <source>Page down</source>
        <translation>Seite vor</translation>
    </message>
    <message>
        <source>First channel</source>
        <translation>Erster Sender</translation>
    </message>
    <message>
        <source>Last channel in the list</source>
        <translation>Letzter Sender der Liste</translation>
    </message>
    <message>
        <source>Play the number typed</source>
        <translation>Getippte Nummer spielen</translation>
    </message>
    <message>
        <source>Channel before</source>
        <translation>Sender davor</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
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
        <source>Mute</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Raise volume</source>
        <translation>Lauter</translation>
    </message>
    <message>
        <source>Lower volume</source>
        <translation>Leiser</translation>
    </message>
    <message>
        <source>Search…</source>
        <translation>Suchen…</translation>
    </message>
    <message>
        <source>Favourite</source>
        <translation>Favorit</translation>
    </message>
    <message>
        <source>Show favourites only</source>
        <translation>Nur Favoriten zeigen</translation>
    </message>
    <message>
        <source>Guide…</source>
        <translation>Programmführer…</translation>
    </message>
    <message>
        <source>What is on</source>
        <translation>Was läuft</translation>
    </message>
    <message>
        <source>Add guide address…</source>
        <translation>Adresse eines Programmführers hinzufügen…</translation>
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
        <source>Playlists…</source>
        <translation>Wiedergabelisten…</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>Einstellungen…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>it leaves full screen from any window</source>
        <translation>sie beendet das Vollbild aus jedem Fenster</translation>
    </message>
    <message>
        <source>digits type a channel number</source>
        <translation>Ziffern tippen eine Sendernummer</translation>
    </message>
    <message>
        <source>%1 is more than one key</source>
        <translation>%1 ist mehr als eine Taste</translation>
    </message>
    <message>
        <source>%1 is reserved: %2</source>
        <translation>%1 ist vergeben: %2</translation>
    </message>
    <message>
        <source>%1 is already the key of “%2”</source>
        <translation>%1 ist schon die Taste von „%2“</translation>
    </message>
    <message>
        <source>No such command: %1</source>
        <translation>Kein solcher Befehl: %1</translation>
    </message>
    <message>
        <source>Add account…</source>
        <translation>Konto hinzufügen …</translation>
    </message>
    <message>
        <source>Grid guide…</source>
        <translation>Rasterprogramm …</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Watch from the start</source>
        <translation>Von Anfang an ansehen</translation>
    </message>
    <message>
        <source>Back 10 seconds</source>
        <translation>10 Sekunden zurück</translation>
    </message>
    <message>
        <source>Forward 10 seconds</source>
        <translation>10 Sekunden vor</translation>
    </message>
    <message>
        <source>Back 1 minute</source>
        <translation>1 Minute zurück</translation>
    </message>
    <message>
        <source>Forward 1 minute</source>
        <translation>1 Minute vor</translation>
    </message>
    <message>
        <source>Pause or play</source>
        <translation>Pause oder Wiedergabe</translation>
    </message>
    <message>
        <source>Audio and subtitles…</source>
        <translation>Ton und Untertitel …</translation>
    </message>
    <message>
        <source>Subtitles on or off</source>
        <translation>Untertitel ein oder aus</translation>
    </message>
    <message>
        <source>Stream information</source>
        <translation>Stream-Informationen</translation>
    </message>
    <message>
        <source>Record or stop recording</source>
        <translation>Aufnehmen oder Aufnahme beenden</translation>
    </message>
    <message>
        <source>Recordings…</source>
        <translation>Aufnahmen …</translation>
    </message>
</context>
<context>
    <name>GridView</name>
    <message>
        <source>No information</source>
        <translation>Keine Angaben</translation>
    </message>
</context>
<context>
    <name>GridWindow</name>
    <message>
        <source>Grid guide</source>
        <translation>Rasterprogramm</translation>
    </message>
    <message>
        <source>Groups</source>
        <translation>Gruppen</translation>
    </message>
    <message>
        <source>Programmes of every channel</source>
        <translation>Sendungen aller Sender</translation>
    </message>
    <message>
        <source>Programmes of this channel</source>
        <translation>Sendungen dieses Senders</translation>
    </message>
    <message>
        <source>Favourite on or off</source>
        <translation>Favorit ein oder aus</translation>
    </message>
    <message>
        <source>All channels</source>
        <translation>Alle Sender</translation>
    </message>
    <message>
        <source>No information</source>
        <translation>Keine Angaben</translation>
    </message>
    <message>
        <source>Play from the archive</source>
        <translation>Aus dem Archiv abspielen</translation>
    </message>
    <message>
        <source>Watch from the start</source>
        <translation>Von Anfang an ansehen</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Record series</source>
        <translation>Serie aufnehmen</translation>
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
    <message>
        <source>Play from the archive</source>
        <translation>Aus dem Archiv abspielen</translation>
    </message>
    <message>
        <source>Watch from the start</source>
        <translation>Von Anfang an ansehen</translation>
    </message>
    <message>
        <source>Play channel</source>
        <translation>Sender abspielen</translation>
    </message>
    <message>
        <source>In the archive: Enter plays it</source>
        <translation>Im Archiv: Eingabetaste spielt sie ab</translation>
    </message>
    <message>
        <source>%1, in the archive</source>
        <translation>%1, im Archiv</translation>
    </message>
    <message>
        <source>Running: &quot;Watch from the start&quot; is in the menu</source>
        <translation>Läuft: „Von Anfang an ansehen“ steht im Menü</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Record series</source>
        <translation>Serie aufnehmen</translation>
    </message>
    <message>
        <source>To be recorded</source>
        <translation>Wird aufgenommen</translation>
    </message>
    <message>
        <source>%1, to be recorded</source>
        <translation>%1, wird aufgenommen</translation>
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
        <source>Vistrel is running in debug mode, if you believe this shouldn&apos;t be the case please reinstall the program from </source>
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
        <source>Remove playlist</source>
        <translation>Wiedergabeliste entfernen</translation>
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
        <source> or </source>
        <translation> oder </translation>
    </message>
    <message>
        <source>Hold Up / Down to run through the list; the channel starts where you let go</source>
        <translation>Auf / Ab gehalten laufen durch die Liste; der Sender startet, wo Sie loslassen</translation>
    </message>
    <message>
        <source>0-9: a channel by its number</source>
        <translation>0-9: ein Sender nach seiner Nummer</translation>
    </message>
    <message>
        <source>In search: Enter plays, Up / Down choose, Escape closes</source>
        <translation>In der Suche: Eingabe spielt, Auf / Ab wählen, Esc schließt</translation>
    </message>
    <message>
        <source>Double click on the picture: full screen;  Escape leaves it</source>
        <translation>Doppelklick auf das Bild: Vollbild;  Esc beendet es</translation>
    </message>
    <message>
        <source>Keys can be changed in Preferences (Ctrl+,)</source>
        <translation>Tasten lassen sich in den Einstellungen ändern (Strg+,)</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Aufnahme beenden</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Recording: %1</source>
        <translation>Aufnahme: %1</translation>
    </message>
    <message>
        <source> All</source>
        <translation> Alle</translation>
    </message>
    <message>
        <source>Stop and close</source>
        <translation>Beenden und schließen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>No channels yet. Add a playlist or a provider account to watch television (or start Vistrel with --primary ADDRESS, see vistrel --help).</source>
        <translation>Noch keine Sender. Fügen Sie eine Wiedergabeliste oder ein Anbieterkonto hinzu, um fernzusehen (oder starten Sie Vistrel mit --primary ADRESSE, siehe vistrel --help).</translation>
    </message>
    <message>
        <source>Add playlist…</source>
        <translation>Wiedergabeliste hinzufügen …</translation>
    </message>
    <message>
        <source>Add account…</source>
        <translation>Konto hinzufügen …</translation>
    </message>
</context>
<context>
    <name>PictureArchive</name>
    <message>
        <source>Archive</source>
        <translation>Archiv</translation>
    </message>
</context>
<context>
    <name>PlayerControls</name>
    <message>
        <source>This channel has no subtitles</source>
        <translation>Dieser Sender hat keine Untertitel</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Shape of the stream</source>
        <translation>Seitenverhältnis des Streams</translation>
    </message>
    <message>
        <source>Fill the picture</source>
        <translation>Bild ausfüllen</translation>
    </message>
    <message>
        <source>Deinterlace: as the stream comes</source>
        <translation>Deinterlacing: wie der Stream kommt</translation>
    </message>
    <message>
        <source>Deinterlace: on</source>
        <translation>Deinterlacing: ein</translation>
    </message>
    <message>
        <source>Deinterlace: off</source>
        <translation>Deinterlacing: aus</translation>
    </message>
    <message>
        <source>Stream information</source>
        <translation>Stream-Informationen</translation>
    </message>
    <message>
        <source>Nothing plays</source>
        <translation>Es läuft nichts</translation>
    </message>
    <message>
        <source>Picture: %1×%2, %3 frames/s</source>
        <translation>Bild: %1×%2, %3 Bilder/s</translation>
    </message>
    <message>
        <source>Video: %1, %2, decoded by %3</source>
        <translation>Video: %1, %2, dekodiert von %3</translation>
    </message>
    <message>
        <source>the processor</source>
        <translation>dem Prozessor</translation>
    </message>
    <message>
        <source>Audio: none</source>
        <translation>Ton: keiner</translation>
    </message>
    <message>
        <source>Audio: %1, %2</source>
        <translation>Ton: %1, %2</translation>
    </message>
    <message>
        <source>Buffered: %1 s ahead, %2 s behind</source>
        <translation>Gepuffert: %1 s voraus, %2 s zurück</translation>
    </message>
    <message>
        <source>Dropped frames: %1</source>
        <translation>Verworfene Bilder: %1</translation>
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
    <message>
        <source>Playlists and accounts</source>
        <translation>Wiedergabelisten und Konten</translation>
    </message>
    <message>
        <source>Add account…</source>
        <translation>Konto hinzufügen …</translation>
    </message>
    <message>
        <source>The channel playing</source>
        <translation>Der laufende Sender</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Bearbeiten …</translation>
    </message>
    <message>
        <source>Change the account&apos;s server, user name, password or user agent</source>
        <translation>Server, Benutzername, Passwort oder User-Agent des Kontos ändern</translation>
    </message>
</context>
<context>
    <name>PreferencesWindow</name>
    <message>
        <source>Off (the processor decodes)</source>
        <translation>Aus (der Prozessor dekodiert)</translation>
    </message>
    <message>
        <source>Automatic, tried and tested methods only</source>
        <translation>Automatisch, nur bewährte Verfahren</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Automatic, frames copied back</source>
        <translation>Automatisch, Bilder zurückkopiert</translation>
    </message>
    <message>
        <source>VA-API</source>
        <translation>VA-API</translation>
    </message>
    <message>
        <source>VA-API, frames copied back</source>
        <translation>VA-API, Bilder zurückkopiert</translation>
    </message>
    <message>
        <source>VDPAU</source>
        <translation>VDPAU</translation>
    </message>
    <message>
        <source>VDPAU, frames copied back</source>
        <translation>VDPAU, Bilder zurückkopiert</translation>
    </message>
    <message>
        <source>NVDEC</source>
        <translation>NVDEC</translation>
    </message>
    <message>
        <source>NVDEC, frames copied back</source>
        <translation>NVDEC, Bilder zurückkopiert</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Commands and their keys</source>
        <translation>Befehle und ihre Tasten</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>Press the new key for the selected command</source>
        <translation>Drücken Sie die neue Taste für den gewählten Befehl</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>Clear the selected command&apos;s key</source>
        <translation>Die Taste des gewählten Befehls entfernen</translation>
    </message>
    <message>
        <source>&amp;Reset to defaults</source>
        <translation>&amp;Zurück zu den Vorgaben</translation>
    </message>
    <message>
        <source>New &amp;key:</source>
        <translation>Neue &amp;Taste:</translation>
    </message>
    <message>
        <source>Language codes, most wanted first, separated by commas (de,en). Empty: the system&apos;s languages.</source>
        <translation>Sprachcodes, die liebste zuerst, durch Kommas getrennt (de,en). Leer: die Sprachen des Systems.</translation>
    </message>
    <message>
        <source>Language codes, most wanted first, separated by commas (de,en). Empty: subtitles only when chosen.</source>
        <translation>Sprachcodes, die liebste zuerst, durch Kommas getrennt (de,en). Leer: Untertitel nur, wenn gewählt.</translation>
    </message>
    <message>
        <source>Channels kept open beside the shown one, so that changing to them is instant. 0 for metered connections.</source>
        <translation>Sender, die neben dem gezeigten offen bleiben, damit der Wechsel sofort geht. 0 für Verbindungen mit Volumentarif.</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>How long a stream or a server may stay silent before it counts as lost</source>
        <translation>Wie lange ein Stream oder Server schweigen darf, bevor er als verloren gilt</translation>
    </message>
    <message>
        <source>Preferred a&amp;udio languages:</source>
        <translation>Bevorzugte A&amp;udiosprachen:</translation>
    </message>
    <message>
        <source>&amp;Subtitle languages:</source>
        <translation>&amp;Untertitelsprachen:</translation>
    </message>
    <message>
        <source>&amp;Prepared channels:</source>
        <translation>&amp;Vorbereitete Sender:</translation>
    </message>
    <message>
        <source>&amp;Hardware decoding:</source>
        <translation>&amp;Hardware-Dekodierung:</translation>
    </message>
    <message>
        <source>&amp;Network time-out:</source>
        <translation>&amp;Netzwerk-Zeitlimit:</translation>
    </message>
    <message>
        <source>Where the dialog for adding a playlist file opens. Empty: the home folder.</source>
        <translation>Wo sich der Dialog zum Hinzufügen einer Wiedergabeliste öffnet. Leer: der persönliche Ordner.</translation>
    </message>
    <message>
        <source>Choos&amp;e…</source>
        <translation>&amp;Wählen…</translation>
    </message>
    <message>
        <source>Choose the folder for playlist files</source>
        <translation>Ordner für Wiedergabelisten wählen</translation>
    </message>
    <message>
        <source>&amp;Folder for playlist files:</source>
        <translation>&amp;Ordner für Wiedergabelisten:</translation>
    </message>
    <message>
        <source>Choose a command first</source>
        <translation>Wählen Sie zuerst einen Befehl</translation>
    </message>
    <message>
        <source>Folder for playlist files</source>
        <translation>Ordner für Wiedergabelisten</translation>
    </message>
    <message>
        <source>Audio languages</source>
        <translation>Audiosprachen</translation>
    </message>
    <message>
        <source>Subtitle languages</source>
        <translation>Untertitelsprachen</translation>
    </message>
    <message>
        <source>%1: language codes of two or three letters, separated by commas, such as de,en</source>
        <translation>%1: Sprachcodes aus zwei oder drei Buchstaben, durch Kommas getrennt, etwa de,en</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
    <message>
        <source>How much of the channel playing is kept on disk for pausing and going back (Space, Left, Right); it starts anew with every channel.</source>
        <translation>Wie viel vom laufenden Sender zum Anhalten und Zurückgehen auf der Festplatte gehalten wird (Leertaste, Links, Rechts); es beginnt mit jedem Sender neu.</translation>
    </message>
    <message>
        <source>Pause &amp;buffer:</source>
        <translation>Pausen&amp;puffer:</translation>
    </message>
    <message>
        <source>Where recordings are saved. Empty: %1</source>
        <translation>Wo Aufnahmen gespeichert werden. Leer: %1</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Wählen …</translation>
    </message>
    <message>
        <source>Choose the folder for recordings</source>
        <translation>Ordner für Aufnahmen wählen</translation>
    </message>
    <message>
        <source>Folder for &amp;recordings:</source>
        <translation>Ordner für &amp;Aufnahmen:</translation>
    </message>
    <message>
        <source> min</source>
        <translation> Min.</translation>
    </message>
    <message>
        <source>A scheduled recording begins this long before its programme.</source>
        <translation>Eine geplante Aufnahme beginnt so lange vor ihrer Sendung.</translation>
    </message>
    <message>
        <source>A scheduled recording ends this long after its programme.</source>
        <translation>Eine geplante Aufnahme endet so lange nach ihrer Sendung.</translation>
    </message>
    <message>
        <source>Record &amp;before a programme:</source>
        <translation>&amp;Vor einer Sendung aufnehmen:</translation>
    </message>
    <message>
        <source>Record &amp;after a programme:</source>
        <translation>&amp;Nach einer Sendung aufnehmen:</translation>
    </message>
    <message>
        <source>Folder for recordings</source>
        <translation>Ordner für Aufnahmen</translation>
    </message>
    <message>
        <source> days</source>
        <translation> Tage</translation>
    </message>
    <message>
        <source>How far back the archive is offered for a playlist channel that declares catch-up without saying for how many days</source>
        <translation>Wie weit zurück das Archiv eines Senders einer Wiedergabeliste angeboten wird, die Catch-up ohne Anzahl der Tage angibt</translation>
    </message>
    <message>
        <source>Archive &amp;days when a playlist gives none:</source>
        <translation>Archiv&amp;tage, wenn die Wiedergabeliste keine nennt:</translation>
    </message>
</context>
<context>
    <name>Recording</name>
    <message>
        <source>the stream is encrypted</source>
        <translation>der Stream ist verschlüsselt</translation>
    </message>
    <message>
        <source>the stream is not MPEG-TS</source>
        <translation>der Stream ist kein MPEG-TS</translation>
    </message>
    <message>
        <source>the stream&apos;s parts are byte ranges</source>
        <translation>die Teile des Streams sind Bytebereiche</translation>
    </message>
</context>
<context>
    <name>Recordings</name>
    <message>
        <source>The program was closed while recording</source>
        <translation>Das Programm wurde während der Aufnahme geschlossen</translation>
    </message>
    <message>
        <source>The program stopped while recording</source>
        <translation>Das Programm endete während der Aufnahme</translation>
    </message>
    <message>
        <source>Not recorded: the account allows one connection at once, and &quot;%1&quot; records then</source>
        <translation>Nicht aufgenommen: Das Konto erlaubt nur eine Verbindung zugleich, und dann wird „%1“ aufgenommen</translation>
    </message>
    <message>
        <source>Not recorded: the account allows %1 connections at once, and &quot;%2&quot; records then</source>
        <translation>Nicht aufgenommen: Das Konto erlaubt %1 Verbindungen zugleich, und dann wird „%2“ aufgenommen</translation>
    </message>
    <message>
        <source>This channel cannot be recorded</source>
        <translation>Dieser Sender kann nicht aufgenommen werden</translation>
    </message>
    <message>
        <source>The recordings list cannot be written: %1</source>
        <translation>Die Liste der Aufnahmen kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>This programme has ended</source>
        <translation>Diese Sendung ist vorbei</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is already in the recordings</source>
        <translation>„%1“ ist schon in den Aufnahmen</translation>
    </message>
    <message>
        <source>The program was not running at the time</source>
        <translation>Das Programm lief zu der Zeit nicht</translation>
    </message>
    <message>
        <source>Recording &quot;%1&quot; began late, at %2</source>
        <translation>Aufnahme „%1“ begann verspätet, um %2</translation>
    </message>
    <message>
        <source>The recordings folder cannot be made: %1</source>
        <translation>Der Ordner für Aufnahmen kann nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>The stream came back: recording goes on in part %1</source>
        <translation>Der Stream ist zurück: Die Aufnahme geht in Teil %1 weiter</translation>
    </message>
    <message>
        <source>Recording %1</source>
        <translation>Aufnahme von %1</translation>
    </message>
    <message>
        <source>Recording saved: %1</source>
        <translation>Aufnahme gespeichert: %1</translation>
    </message>
    <message>
        <source>Recording of %1 stopped: %2</source>
        <translation>Aufnahme von %1 beendet: %2</translation>
    </message>
    <message>
        <source>Recording &quot;%1&quot; goes on in part %2</source>
        <translation>Aufnahme „%1“ geht in Teil %2 weiter</translation>
    </message>
</context>
<context>
    <name>RecordingsWindow</name>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Aufnahme beenden</translation>
    </message>
    <message>
        <source>Remove from the list</source>
        <translation>Aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Recordings</source>
        <translation>Aufnahmen</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Programme</source>
        <translation>Sendung</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Stand</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Geplant</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Nimmt auf</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Unterbrochen</translation>
    </message>
    <message>
        <source>, began late</source>
        <translation>, verspätet begonnen</translation>
    </message>
    <message>
        <source>, %1 parts</source>
        <translation>, %1 Teile</translation>
    </message>
    <message>
        <source>Saved in %1</source>
        <translation>Gespeichert in %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Absagen</translation>
    </message>
    <message>
        <source>Cancel the series</source>
        <translation>Serie absagen</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgesagt</translation>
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
    <name>SettingsFile</name>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>larger than %1 MB</source>
        <translation>größer als %1 MB</translation>
    </message>
</context>
<context>
    <name>SettingsGuard</name>
    <message>
        <source>%1 was not read (%2): it is left as it is, and this run uses defaults</source>
        <translation>%1 wurde nicht gelesen (%2): Die Datei bleibt unverändert, diese Sitzung verwendet Standardwerte</translation>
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
    <name>StreamRecorder</name>
    <message>
        <source>The recordings folder cannot be made: %1</source>
        <translation>Der Ordner für Aufnahmen kann nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>This stream cannot be recorded: its playlist is too large</source>
        <translation>Dieser Stream kann nicht aufgenommen werden: Seine Wiedergabeliste ist zu groß</translation>
    </message>
    <message>
        <source>This stream cannot be recorded: it is not MPEG-TS</source>
        <translation>Dieser Stream kann nicht aufgenommen werden: Er ist kein MPEG-TS</translation>
    </message>
    <message>
        <source>the stream ended</source>
        <translation>der Stream endete</translation>
    </message>
    <message>
        <source>The stream broke off: %1</source>
        <translation>Der Stream brach ab: %1</translation>
    </message>
    <message>
        <source>This stream cannot be recorded: its playlist cannot be read</source>
        <translation>Dieser Stream kann nicht aufgenommen werden: Seine Wiedergabeliste ist unlesbar</translation>
    </message>
    <message>
        <source>This stream cannot be recorded: %1</source>
        <translation>Dieser Stream kann nicht aufgenommen werden: %1</translation>
    </message>
    <message>
        <source>The recording cannot be written: %1</source>
        <translation>Die Aufnahme kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>The disk is full: the recording stopped</source>
        <translation>Die Festplatte ist voll: Die Aufnahme wurde beendet</translation>
    </message>
    <message>
        <source>a part is larger than %1 MB</source>
        <translation>ein Teil ist größer als %1 MB</translation>
    </message>
    <message>
        <source>a part was sent to an address other than http or https</source>
        <translation>ein Teil wurde an eine Adresse außer http oder https umgeleitet</translation>
    </message>
    <message>
        <source>a part sent nothing for %1 s</source>
        <translation>ein Teil lieferte %1 s lang nichts</translation>
    </message>
    <message>
        <source>a part did not come within %1 s</source>
        <translation>ein Teil kam nicht innerhalb von %1 s</translation>
    </message>
    <message>
        <source>The recordings folder cannot be written: %1 (%2)</source>
        <translation>In den Aufnahmeordner kann nicht geschrieben werden: %1 (%2)</translation>
    </message>
    <message>
        <source>Nothing was recorded: the stream sent nothing</source>
        <translation>Nichts wurde aufgenommen: Der Stream lieferte nichts</translation>
    </message>
    <message>
        <source>Nothing was recorded: %1</source>
        <translation>Nichts wurde aufgenommen: %1</translation>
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
    <message>
        <source>The disk is full: the pause buffer stops growing</source>
        <translation>Die Festplatte ist voll: Der Pausenpuffer wächst nicht weiter</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>%1 kept</source>
        <translation>%1 gehalten</translation>
    </message>
    <message>
        <source>REC</source>
        <translation>REC</translation>
    </message>
    <message>
        <source>The disk is full: the pause buffer is kept in memory</source>
        <translation>Der Datenträger ist voll: Der Pausenpuffer wird im Arbeitsspeicher gehalten</translation>
    </message>
</context>
<context>
    <name>Xtream</name>
    <message>
        <source>The server&apos;s answer is larger than %1 MB</source>
        <translation>Die Antwort des Servers ist größer als %1 MB</translation>
    </message>
    <message>
        <source>The server sent an empty answer</source>
        <translation>Der Server hat eine leere Antwort geschickt</translation>
    </message>
    <message>
        <source>The server answered with a web page instead of data</source>
        <translation>Der Server hat mit einer Webseite statt mit Daten geantwortet</translation>
    </message>
    <message>
        <source>The server&apos;s answer is cut off or not JSON (at byte %1)</source>
        <translation>Die Antwort des Servers ist abgeschnitten oder kein JSON (bei Byte %1)</translation>
    </message>
    <message>
        <source>The server&apos;s answer is not a list</source>
        <translation>Die Antwort des Servers ist keine Liste</translation>
    </message>
    <message>
        <source>The server refused the account</source>
        <translation>Der Server hat das Konto abgelehnt</translation>
    </message>
    <message>
        <source>Account expired on %1</source>
        <translation>Konto abgelaufen am %1</translation>
    </message>
    <message>
        <source>Account expired</source>
        <translation>Konto abgelaufen</translation>
    </message>
    <message>
        <source>Wrong user name or password</source>
        <translation>Falscher Benutzername oder falsches Passwort</translation>
    </message>
    <message>
        <source>Account disabled</source>
        <translation>Konto gesperrt</translation>
    </message>
    <message>
        <source>Account banned</source>
        <translation>Konto verbannt</translation>
    </message>
    <message>
        <source>The server&apos;s answer holds no account data</source>
        <translation>Die Antwort des Servers enthält keine Kontodaten</translation>
    </message>
    <message>
        <source>Server refused this player (HTTP 403): try another user agent</source>
        <translation>Der Server lehnt diesen Player ab (HTTP 403): versuchen Sie eine andere Kennung (User-Agent)</translation>
    </message>
    <message>
        <source>Provider server error (HTTP %1)</source>
        <translation>Fehler des Anbieterservers (HTTP %1)</translation>
    </message>
    <message>
        <source>Provider server answered HTTP %1</source>
        <translation>Der Anbieterserver antwortete mit HTTP %1</translation>
    </message>
    <message>
        <source>Account expired on %1 by its date; the server still says %2</source>
        <translation>Konto laut Datum am %1 abgelaufen; der Server meldet weiterhin %2</translation>
    </message>
</context>
<context>
    <name>tracklist</name>
    <message>
        <source>Unknown language</source>
        <translation>Unbekannte Sprache</translation>
    </message>
    <message numerus="yes">
        <source>%n channels</source>
        <translation>
            <numerusform>%n Kanal</numerusform>
            <numerusform>%n Kanäle</numerusform>
        </translation>
    </message>
    <message>
        <source>audio description</source>
        <translation>Audiodeskription</translation>
    </message>
    <message>
        <source>for the hard of hearing</source>
        <translation>für Hörgeschädigte</translation>
    </message>
    <message>
        <source>forced</source>
        <translation>erzwungen</translation>
    </message>
    <message>
        <source>default</source>
        <translation>Standard</translation>
    </message>
</context>
</TS>
