<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>norvane::qt::AccessibleTexts</name>
    <message>
        <source>Text shown in the window</source>
        <translation>Im Fenster angezeigter Text</translation>
    </message>
    <message>
        <source>Frame around the controls that belong together</source>
        <translation>Rahmen um zusammengehörende Bedienelemente</translation>
    </message>
</context>
<context>
    <name>norvane::qt::CameraTableModel</name>
    <message>
        <source>Was: %1</source>
        <translation>Vorher: %1</translation>
    </message>
    <message>
        <source>New: never seen before</source>
        <translation>Neu: nie zuvor gesehen</translation>
    </message>
    <message>
        <source>gone</source>
        <translation>verschwunden</translation>
    </message>
    <message>
        <source>last seen %1</source>
        <translation>zuletzt gesehen %1</translation>
    </message>
    <message>
        <source>Gone: not seen since %1</source>
        <translation>Verschwunden: nicht gesehen seit %1</translation>
    </message>
</context>
<context>
    <name>norvane::qt::InterfaceChooser</name>
    <message>
        <source>The interface to search on and to send commands through</source>
        <translation>Die Schnittstelle, über die gesucht wird und Befehle gesendet werden</translation>
    </message>
    <message>
        <source>All interfaces</source>
        <translation>Alle Schnittstellen</translation>
    </message>
</context>
<context>
    <name>norvane::qt::IpAddressEdit</name>
    <message>
        <source>%1, part %2 of %3</source>
        <translation>%1, Teil %2 von %3</translation>
    </message>
</context>
<context>
    <name>norvane::qt::MainWindow</name>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>How far the running scan or command has got</source>
        <translation>Wie weit die laufende Suche oder der laufende Befehl ist</translation>
    </message>
    <message>
        <source>Camera list</source>
        <translation>Kameraliste</translation>
    </message>
    <message>
        <source>The cameras found on the network, one per row: select rows to act on them, open the context menu for more commands</source>
        <translation>Die im Netzwerk gefundenen Kameras, eine pro Zeile: Zeilen auswählen, um auf sie zu wirken; das Kontextmenü bietet weitere Befehle</translation>
    </message>
    <message>
        <source>Choose firmware file</source>
        <translation>Firmware-Datei wählen</translation>
    </message>
    <message>
        <source>Opens a file chooser for the firmware image</source>
        <translation>Öffnet eine Dateiauswahl für das Firmware-Abbild</translation>
    </message>
    <message>
        <source>Uploads the firmware file to the selected cameras</source>
        <translation>Lädt die Firmware-Datei auf die ausgewählten Kameras</translation>
    </message>
    <message>
        <source>Firmware file</source>
        <translation>Firmware-Datei</translation>
    </message>
    <message>
        <source>The path of the firmware image that UPDATE uploads</source>
        <translation>Der Pfad des Firmware-Abbilds, das HOCHLADEN überträgt</translation>
    </message>
    <message>
        <source>Searches the network for cameras, or stops the running search</source>
        <translation>Sucht im Netzwerk nach Kameras oder beendet die laufende Suche</translation>
    </message>
    <message>
        <source>Changes the IP settings of the selected cameras</source>
        <translation>Ändert die IP-Einstellungen der ausgewählten Kameras</translation>
    </message>
    <message>
        <source>Restarts the selected cameras</source>
        <translation>Startet die ausgewählten Kameras neu</translation>
    </message>
    <message>
        <source>Opens the selected camera&apos;s web page in the browser</source>
        <translation>Öffnet die Webseite der ausgewählten Kamera im Browser</translation>
    </message>
    <message>
        <source>Resets the selected cameras to their factory settings</source>
        <translation>Setzt die ausgewählten Kameras auf ihre Werkseinstellungen zurück</translation>
    </message>
    <message>
        <source>Switches the video standard of the selected cameras</source>
        <translation>Schaltet die Videonorm der ausgewählten Kameras um</translation>
    </message>
    <message>
        <source>Network interface</source>
        <translation>Netzwerkschnittstelle</translation>
    </message>
    <message>
        <source>The interface to search on and to send commands through</source>
        <translation>Die Schnittstelle, über die gesucht wird und Befehle gesendet werden</translation>
    </message>
    <message>
        <source>Switches DHCP on or off for the selected cameras</source>
        <translation>Schaltet DHCP für die ausgewählten Kameras ein oder aus</translation>
    </message>
    <message>
        <source>Removes the selected rows from the list</source>
        <translation>Entfernt die ausgewählten Zeilen aus der Liste</translation>
    </message>
    <message>
        <source>Switches automatic IP addressing on or off for the selected cameras</source>
        <translation>Schaltet die automatische IP-Adressvergabe für die ausgewählten Kameras ein oder aus</translation>
    </message>
    <message>
        <source>Empties the camera list</source>
        <translation>Leert die Kameraliste</translation>
    </message>
    <message>
        <source>Changes the MAC address of the selected camera</source>
        <translation>Ändert die MAC-Adresse der ausgewählten Kamera</translation>
    </message>
    <message>
        <source>Zoom in one step</source>
        <translation>Eine Stufe hineinzoomen</translation>
    </message>
    <message>
        <source>Lens control, not available</source>
        <translation>Objektivsteuerung, nicht verfügbar</translation>
    </message>
    <message>
        <source>Zoom out one step</source>
        <translation>Eine Stufe herauszoomen</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Hineinzoomen</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Herauszoomen</translation>
    </message>
    <message>
        <source>Stop zooming</source>
        <translation>Zoomen anhalten</translation>
    </message>
    <message>
        <source>Menu key up</source>
        <translation>Menütaste hoch</translation>
    </message>
    <message>
        <source>On-screen menu key, not available</source>
        <translation>Taste des Bildschirmmenüs, nicht verfügbar</translation>
    </message>
    <message>
        <source>Menu key down</source>
        <translation>Menütaste runter</translation>
    </message>
    <message>
        <source>Menu key left</source>
        <translation>Menütaste links</translation>
    </message>
    <message>
        <source>Menu key right</source>
        <translation>Menütaste rechts</translation>
    </message>
    <message>
        <source>Menu key centre</source>
        <translation>Menütaste Mitte</translation>
    </message>
    <message>
        <source>Focus view</source>
        <translation>Fokusansicht</translation>
    </message>
    <message>
        <source>Lens view, not available</source>
        <translation>Objektivansicht, nicht verfügbar</translation>
    </message>
    <message>
        <source>The program&apos;s version</source>
        <translation>Die Version des Programms</translation>
    </message>
    <message>
        <source>Whether admin mode is on; Ctrl+Shift+A switches it</source>
        <translation>Ob der Admin-Modus an ist; Strg+Umschalt+A schaltet ihn um</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>How many cameras are listed and flagged, what the last command did and where the last scan searched</source>
        <translation>Wie viele Kameras aufgeführt und markiert sind, was der letzte Befehl bewirkt hat und wo die letzte Suche gesucht hat</translation>
    </message>
    <message>
        <source>Norvane</source>
        <translation>Norvane</translation>
    </message>
    <message>
        <source>Finds the IP cameras on the local network and manages them</source>
        <translation>Findet die IP-Kameras im lokalen Netzwerk und verwaltet sie</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOPP</translation>
    </message>
    <message>
        <source>START SCAN</source>
        <translation>SUCHEN</translation>
    </message>
    <message>
        <source>ADMIN MODE</source>
        <translation>ADMIN-MODUS</translation>
    </message>
    <message>
        <source>NORMAL MODE</source>
        <translation>NORMALMODUS</translation>
    </message>
    <message>
        <source>IP Change</source>
        <translation>IP ändern</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Neu starten</translation>
    </message>
    <message>
        <source>Auto IP</source>
        <translation>Auto-IP</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copy IP address</source>
        <translation>IP-Adresse kopieren</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>System Files</source>
        <translation>Systemdateien</translation>
    </message>
    <message>
        <source>Addressing plans</source>
        <translation>Adressierungspläne</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>Filter: any column</source>
        <translation>Filter: beliebige Spalte</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Shows only the rows that hold this text in any column; Escape clears it and shows every row</source>
        <translation>Zeigt nur die Zeilen, die diesen Text in einer beliebigen Spalte enthalten; Escape leert ihn und zeigt wieder alle Zeilen</translation>
    </message>
    <message>
        <source>Rows shown</source>
        <translation>Angezeigte Zeilen</translation>
    </message>
    <message>
        <source>How many of the listed rows the filter shows</source>
        <translation>Wie viele der aufgeführten Zeilen der Filter zeigt</translation>
    </message>
    <message>
        <source>%1 of %2 shown</source>
        <translation>%1 von %2 angezeigt</translation>
    </message>
    <message>
        <source>CSV, every row shown (*.csv)</source>
        <translation>CSV, alle angezeigten Zeilen (*.csv)</translation>
    </message>
    <message>
        <source>JSON, every row shown (*.json)</source>
        <translation>JSON, alle angezeigten Zeilen (*.json)</translation>
    </message>
    <message>
        <source>CSV, the selected rows (*.csv)</source>
        <translation>CSV, die ausgewählten Zeilen (*.csv)</translation>
    </message>
    <message>
        <source>JSON, the selected rows (*.json)</source>
        <translation>JSON, die ausgewählten Zeilen (*.json)</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Camera List </source>
        <translation>Kameraliste </translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>HOCHLADEN</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Steuerung</translation>
    </message>
    <message>
        <source>IP-CHANGE</source>
        <translation>IP ÄNDERN</translation>
    </message>
    <message>
        <source>REBOOT</source>
        <translation>NEUSTART</translation>
    </message>
    <message>
        <source>Web Viewer</source>
        <translation>Web-Ansicht</translation>
    </message>
    <message>
        <source>FACTORY</source>
        <translation>WERKSEINST.</translation>
    </message>
    <message>
        <source>NTSC/PAL</source>
        <translation>NTSC/PAL</translation>
    </message>
    <message>
        <source>DELETE</source>
        <translation>ENTFERNEN</translation>
    </message>
    <message>
        <source>AUTO-IP</source>
        <translation>AUTO-IP</translation>
    </message>
    <message>
        <source>ALL CLEAR</source>
        <translation>LEEREN</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>A/Focus</source>
        <translation>A/Fokus</translation>
    </message>
    <message>
        <source>zIn Step</source>
        <translation>Zoom+ Stufe</translation>
    </message>
    <message>
        <source>zOut Step</source>
        <translation>Zoom− Stufe</translation>
    </message>
    <message>
        <source>ZoomIN</source>
        <translation>Zoom+</translation>
    </message>
    <message>
        <source>ZoomOut</source>
        <translation>Zoom−</translation>
    </message>
    <message>
        <source>zoom Stop</source>
        <translation>Zoom Stopp</translation>
    </message>
    <message>
        <source>Osd Key</source>
        <translation>OSD-Taste</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Auf</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Ab</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>VERSION</source>
        <translation>VERSION</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Retry failed</source>
        <translation>Fehlgeschlagene wiederholen</translation>
    </message>
    <message>
        <source>Apply plan...</source>
        <translation>Plan anwenden...</translation>
    </message>
    <message>
        <source>Firmware rollout report, JSON (*.json)</source>
        <translation>Bericht der Firmware-Verteilung, JSON (*.json)</translation>
    </message>
    <message>
        <source>IP change</source>
        <translation>IP-Änderung</translation>
    </message>
    <message>
        <source>Auto-IP</source>
        <translation>Auto-IP</translation>
    </message>
    <message>
        <source>MAC change</source>
        <translation>MAC-Änderung</translation>
    </message>
    <message>
        <source>Factory reset</source>
        <translation>Werkseinstellung</translation>
    </message>
    <message>
        <source>Addressing plan</source>
        <translation>Adressierungsplan</translation>
    </message>
    <message>
        <source>applied</source>
        <translation>übernommen</translation>
    </message>
    <message>
        <source>not applied</source>
        <translation>nicht übernommen</translation>
    </message>
    <message>
        <source>restarted</source>
        <translation>neu gestartet</translation>
    </message>
    <message>
        <source>not back</source>
        <translation>nicht zurück</translation>
    </message>
    <message>
        <source>disputed</source>
        <translation>strittig</translation>
    </message>
    <message>
        <source>No camera listed</source>
        <translation>Keine Kamera gelistet</translation>
    </message>
    <message numerus="yes">
        <source>%n camera(s) listed</source>
        <translation>
            <numerusform>%n Kamera gelistet</numerusform>
            <numerusform>%n Kameras gelistet</numerusform>
        </translation>
    </message>
    <message>
        <source>searched on %1</source>
        <translation>gesucht auf %1</translation>
    </message>
    <message numerus="yes">
        <source>%n camera(s) not listed: the table holds %1 rows</source>
        <translation>
            <numerusform>%n Kamera nicht gelistet: die Tabelle fasst %1 Zeilen</numerusform>
            <numerusform>%n Kameras nicht gelistet: die Tabelle fasst %1 Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) not listed: they answered no search</source>
        <translation>
            <numerusform>%n Datensatz nicht gelistet: er beantwortete keine Suche</numerusform>
            <numerusform>%n Datensätze nicht gelistet: sie beantworteten keine Suche</numerusform>
        </translation>
    </message>
    <message>
        <source>Hide gone cameras</source>
        <translation>Verschwundene Kameras ausblenden</translation>
    </message>
    <message>
        <source>Why no camera is listed</source>
        <translation>Warum keine Kamera aufgeführt ist</translation>
    </message>
    <message>
        <source>What the last scan found wrong, and what to check</source>
        <translation>Was die letzte Suche fand und was zu prüfen ist</translation>
    </message>
    <message>
        <source>Hides the greyed rows of the cameras the last scan did not find again, which no command reaches</source>
        <translation>Blendet die grauen Zeilen der Kameras aus, die der letzte Suchlauf nicht wiederfand und die kein Befehl erreicht</translation>
    </message>
    <message>
        <source>No web browser could be started for %1: open it in a browser by hand</source>
        <translation>Für %1 konnte kein Webbrowser gestartet werden: öffnen Sie die Adresse von Hand in einem Browser</translation>
    </message>
</context>
<context>
    <name>norvane::qt::QtIpChangeDialog</name>
    <message>
        <source>Applies these settings to the selected cameras</source>
        <translation>Überträgt diese Einstellungen auf die ausgewählten Kameras</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the cameras as they are</source>
        <translation>Schließt den Dialog und lässt die Kameras unverändert</translation>
    </message>
    <message>
        <source>Selected cameras</source>
        <translation>Ausgewählte Kameras</translation>
    </message>
    <message>
        <source>How many cameras the change applies to</source>
        <translation>Für wie viele Kameras die Änderung gilt</translation>
    </message>
    <message>
        <source>Address mode</source>
        <translation>Adressmodus</translation>
    </message>
    <message>
        <source>How several cameras are given their addresses</source>
        <translation>Wie mehrere Kameras ihre Adressen erhalten</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>The camera&apos;s new IP address</source>
        <translation>Die neue IP-Adresse der Kamera</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>The camera&apos;s new default gateway</source>
        <translation>Das neue Standard-Gateway der Kamera</translation>
    </message>
    <message>
        <source>Net mask</source>
        <translation>Netzmaske</translation>
    </message>
    <message>
        <source>The camera&apos;s new network mask</source>
        <translation>Die neue Netzmaske der Kamera</translation>
    </message>
    <message>
        <source>DNS server 1</source>
        <translation>DNS-Server 1</translation>
    </message>
    <message>
        <source>The first name server the camera asks</source>
        <translation>Der erste Namensserver, den die Kamera fragt</translation>
    </message>
    <message>
        <source>DNS server 2</source>
        <translation>DNS-Server 2</translation>
    </message>
    <message>
        <source>The second name server the camera asks</source>
        <translation>Der zweite Namensserver, den die Kamera fragt</translation>
    </message>
    <message>
        <source>A free address in the subnet of the camera&apos;s interface</source>
        <translation>Eine freie Adresse im Subnetz der Schnittstelle der Kamera</translation>
    </message>
    <message>
        <source>Use suggested address</source>
        <translation>Vorgeschlagene Adresse verwenden</translation>
    </message>
    <message>
        <source>Puts the suggested address and the interface&apos;s net mask in the fields</source>
        <translation>Trägt die vorgeschlagene Adresse und die Netzmaske der Schnittstelle in die Felder ein</translation>
    </message>
    <message>
        <source>IP Change</source>
        <translation>IP ändern</translation>
    </message>
    <message>
        <source>Sets the IP address, gateway, net mask and name servers of the selected cameras</source>
        <translation>Setzt IP-Adresse, Gateway, Netzmaske und Namensserver der ausgewählten Kameras</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Select Cameras :</source>
        <translation>Ausgewählt :</translation>
    </message>
    <message>
        <source>IP Setup</source>
        <translation>IP-Einstellungen</translation>
    </message>
    <message>
        <source>IP Addr :</source>
        <translation>IP-Adr. :</translation>
    </message>
    <message>
        <source>Gatway :</source>
        <translation>Gateway :</translation>
    </message>
    <message>
        <source>Netmask :</source>
        <translation>Maske :</translation>
    </message>
    <message>
        <source>DDNS 1 :</source>
        <translation>DNS 1 :</translation>
    </message>
    <message>
        <source>DDNS 2 :</source>
        <translation>DNS 2 :</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>Nutzen</translation>
    </message>
    <message>
        <source>Suggested address</source>
        <translation>Vorgeschlagene Adresse</translation>
    </message>
    <message>
        <source>Free in this computer&apos;s subnet: %1</source>
        <translation>Frei im Subnetz dieses Computers: %1</translation>
    </message>
    <message>
        <source>Free in %1&apos;s subnet: %2</source>
        <translation>Frei im Subnetz von %1: %2</translation>
    </message>
    <message>
        <source>Changes %1, now %2</source>
        <translation>Ändert %1, jetzt %2</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message numerus="yes">
        <source>%n camera(s) get %1:</source>
        <translation>
            <numerusform>%n Kamera erhält %1:</numerusform>
            <numerusform>%n Kameras erhalten %1:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Cameras changed</source>
        <translation>Geänderte Kameras</translation>
    </message>
    <message>
        <source>The cameras the change is for and the address each will get</source>
        <translation>Die Kameras, für die die Änderung gilt, und die Adresse, die jede erhält</translation>
    </message>
</context>
<context>
    <name>norvane::qt::QtMacChangeDialog</name>
    <message>
        <source>Writes this MAC address to the selected camera</source>
        <translation>Schreibt diese MAC-Adresse in die ausgewählte Kamera</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the cameras as they are</source>
        <translation>Schließt den Dialog und lässt die Kameras unverändert</translation>
    </message>
    <message>
        <source>Selected cameras</source>
        <translation>Ausgewählte Kameras</translation>
    </message>
    <message>
        <source>How many cameras the change applies to</source>
        <translation>Für wie viele Kameras die Änderung gilt</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>The new MAC address: six pairs of hexadecimal digits</source>
        <translation>Die neue MAC-Adresse: sechs Paare hexadezimaler Ziffern</translation>
    </message>
    <message>
        <source>Change MAC address group</source>
        <translation>MAC-Adressgruppe wechseln</translation>
    </message>
    <message>
        <source>Starts the address from the second group&apos;s first address</source>
        <translation>Beginnt die Adresse mit der ersten Adresse der zweiten Gruppe</translation>
    </message>
    <message>
        <source>Ext. MAC Address</source>
        <translation>Erw. MAC-Adresse</translation>
    </message>
    <message>
        <source>Gives the camera an extended MAC address</source>
        <translation>Gibt der Kamera eine erweiterte MAC-Adresse</translation>
    </message>
    <message>
        <source>MAC Change</source>
        <translation>MAC-Änderung</translation>
    </message>
    <message>
        <source>Sets the MAC address of the selected camera</source>
        <translation>Setzt die MAC-Adresse der ausgewählten Kamera</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Select Cameras :</source>
        <translation>Ausgewählt :</translation>
    </message>
    <message>
        <source>Change the MAC Address.</source>
        <translation>MAC-Adresse ändern.</translation>
    </message>
    <message>
        <source>  Change MAC address group</source>
        <translation>  MAC-Adressgruppe wechseln</translation>
    </message>
    <message>
        <source>  Ext. MAC Address</source>
        <translation>  Erw. MAC-Adresse</translation>
    </message>
</context>
<context>
    <name>norvane::qt::QtNotifyDialog</name>
    <message>
        <source>Goes on with the command</source>
        <translation>Führt den Befehl aus</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the cameras as they are</source>
        <translation>Schließt den Dialog und lässt die Kameras unverändert</translation>
    </message>
    <message>
        <source>The question to answer</source>
        <translation>Die zu beantwortende Frage</translation>
    </message>
    <message>
        <source>Selected cameras</source>
        <translation>Ausgewählte Kameras</translation>
    </message>
    <message>
        <source>How many cameras the command applies to</source>
        <translation>Für wie viele Kameras der Befehl gilt</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>Asks whether to go on with the command for the selected cameras</source>
        <translation>Fragt, ob der Befehl für die ausgewählten Kameras ausgeführt werden soll</translation>
    </message>
    <message>
        <source>Do you want cancel Updates?</source>
        <translation>Aktualisierungen abbrechen?</translation>
    </message>
    <message>
        <source>Do you want to run update?</source>
        <translation>Aktualisierung starten?</translation>
    </message>
    <message>
        <source>Do you want to cancel update?</source>
        <translation>Aktualisierung abbrechen?</translation>
    </message>
    <message>
        <source>Do you want to reboot?</source>
        <translation>Neu starten?</translation>
    </message>
    <message>
        <source>Do you want to factory set ?</source>
        <translation>Werkseinstellungen laden?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Selected Cameras :</source>
        <translation>Ausgewählt :</translation>
    </message>
    <message>
        <source>Firmware image</source>
        <translation>Firmware-Abbild</translation>
    </message>
    <message>
        <source>The image&apos;s file name and size</source>
        <translation>Dateiname und Größe des Abbilds</translation>
    </message>
    <message>
        <source>SHA-256</source>
        <translation>SHA-256</translation>
    </message>
    <message>
        <source>The image&apos;s SHA-256 digest, to compare with the one its vendor gives</source>
        <translation>Die SHA-256-Prüfsumme des Abbilds, zum Vergleich mit der des Herstellers</translation>
    </message>
    <message>
        <source>Cameras at a time</source>
        <translation>Kameras gleichzeitig</translation>
    </message>
    <message>
        <source>How many cameras upload and write at once; All for every selected camera</source>
        <translation>Wie viele Kameras zugleich laden und schreiben; All für alle ausgewählten Kameras</translation>
    </message>
    <message>
        <source>Stop after failures</source>
        <translation>Abbruch nach Fehlern</translation>
    </message>
    <message>
        <source>After this many failures no further camera starts; None for no limit</source>
        <translation>Nach so vielen Fehlern startet keine weitere Kamera; None für keine Grenze</translation>
    </message>
    <message>
        <source>Updates the first camera alone and the others only once it runs the new firmware</source>
        <translation>Aktualisiert zuerst eine Kamera allein und die übrigen erst, wenn sie mit der neuen Firmware läuft</translation>
    </message>
    <message>
        <source>Image :</source>
        <translation>Abbild :</translation>
    </message>
    <message>
        <source>SHA-256 :</source>
        <translation>SHA-256 :</translation>
    </message>
    <message>
        <source>Cameras at a time :</source>
        <translation>Gleichzeitig :</translation>
    </message>
    <message>
        <source>Stop after failures :</source>
        <translation>Abbruch nach :</translation>
    </message>
    <message>
        <source>One camera first; the others once it is back on the new firmware</source>
        <translation>Erst eine Kamera; die übrigen, wenn sie mit neuer Firmware zurück ist</translation>
    </message>
</context>
<context>
    <name>norvane::qt::QtSelectDialog</name>
    <message>
        <source>Applies the choice to the selected cameras</source>
        <translation>Überträgt die Wahl auf die ausgewählten Kameras</translation>
    </message>
    <message>
        <source>Closes the dialog and leaves the cameras as they are</source>
        <translation>Schließt den Dialog und lässt die Kameras unverändert</translation>
    </message>
    <message>
        <source>Selected cameras</source>
        <translation>Ausgewählte Kameras</translation>
    </message>
    <message>
        <source>How many cameras the choice applies to</source>
        <translation>Für wie viele Kameras die Wahl gilt</translation>
    </message>
    <message>
        <source>The mode to switch</source>
        <translation>Der umzuschaltende Modus</translation>
    </message>
    <message>
        <source>Switches the mode on</source>
        <translation>Schaltet den Modus ein</translation>
    </message>
    <message>
        <source>Switches the mode off</source>
        <translation>Schaltet den Modus aus</translation>
    </message>
    <message>
        <source>The selected cameras differ in this mode: Apply waits for a choice</source>
        <translation>Die ausgewählten Kameras unterscheiden sich in diesem Modus: Anwenden wartet auf eine Wahl</translation>
    </message>
    <message>
        <source>Mixed: choose ON or OFF</source>
        <translation>Gemischt: EIN oder AUS wählen</translation>
    </message>
    <message>
        <source>Mode selection</source>
        <translation>Moduswahl</translation>
    </message>
    <message>
        <source>Switches a mode on or off for the selected cameras</source>
        <translation>Schaltet einen Modus für die ausgewählten Kameras ein oder aus</translation>
    </message>
    <message>
        <source>DHCP Mode :</source>
        <translation>DHCP-Modus :</translation>
    </message>
    <message>
        <source>Auto IP Mode :</source>
        <translation>Auto-IP-Modus :</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Selected Cameras :</source>
        <translation>Ausgewählt :</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>EIN</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
</context>
</TS>
