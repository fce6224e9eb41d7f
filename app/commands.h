#pragma once

class CommandTable;

// Every command of the main window, its text and its default keys: the
// keys, the menus, MPRIS and the README's table of keys all come from here.
// The window connects what each one does (MainWindow::connectCommands).
namespace commands {

inline constexpr char PreviousChannel[] = "previous-channel";
inline constexpr char NextChannel[] = "next-channel";
inline constexpr char PageUp[] = "page-up";
inline constexpr char PageDown[] = "page-down";
inline constexpr char FirstChannel[] = "first-channel";
inline constexpr char LastChannel[] = "last-channel";
inline constexpr char PlayNumber[] = "play-number";
inline constexpr char Back[] = "back";
inline constexpr char PlayAgain[] = "play-again";
inline constexpr char Stop[] = "stop";
inline constexpr char FullScreen[] = "full-screen";
inline constexpr char OnTop[] = "on-top";
inline constexpr char StripExtras[] = "strip-extras";
inline constexpr char Mute[] = "mute";
inline constexpr char VolumeUp[] = "volume-up";
inline constexpr char VolumeDown[] = "volume-down";
inline constexpr char Search[] = "search";
inline constexpr char Favourite[] = "favourite";
inline constexpr char FavouritesOnly[] = "favourites-only";
inline constexpr char Guide[] = "guide";
inline constexpr char Grid[] = "grid";
inline constexpr char Info[] = "info";
inline constexpr char Pause[] = "pause";
inline constexpr char Live[] = "live";
inline constexpr char WatchFromStart[] = "watch-from-start";
inline constexpr char SeekBack[] = "seek-back";
inline constexpr char SeekForward[] = "seek-forward";
inline constexpr char SeekBackMinute[] = "seek-back-minute";
inline constexpr char SeekForwardMinute[] = "seek-forward-minute";
inline constexpr char Tracks[] = "tracks";
inline constexpr char Subtitles[] = "subtitles";
inline constexpr char StreamInfo[] = "stream-info";
inline constexpr char Record[] = "record";
inline constexpr char Recordings[] = "recordings";
inline constexpr char AddGuideAddress[] = "add-guide-address";
inline constexpr char AddPlaylistFile[] = "add-playlist-file";
inline constexpr char AddPlaylistAddress[] = "add-playlist-address";
inline constexpr char AddAccount[] = "add-account";
inline constexpr char Playlists[] = "playlists";
inline constexpr char Preferences[] = "preferences";
inline constexpr char Quit[] = "quit";

// Adds every command, in the order menus and the Keys page list them, and
// reserves the keys the window keeps for itself (Escape, the digits).
void define(CommandTable &table);

} // namespace commands
