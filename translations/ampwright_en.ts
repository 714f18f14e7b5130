<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AboutView</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control your Zozav amps from Linux.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AdvancedSettingsTab</name>
    <message>
        <source>Bluetooth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved Amp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget Amp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No saved amp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Logs Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Persistent Logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requires restarting the app to apply changes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset All Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This will disconnect and remove the saved amp. You can reconnect by scanning again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clearing…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Tone Caches</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BoardView</name>
    <message>
        <source>Sending…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Tone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Tone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo Changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tone name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Tone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press %1 to save your changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Tone (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved Tone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your changes were not saved. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved tone “%1” does not read as a tone and was not sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stored on this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage Tones...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No recent tones</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorPalette</name>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dracula</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tokyo Night</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gruvbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Macchiato</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nord</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solarized</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everforest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kanagawa</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfirmationDialog</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectionStepsView</name>
    <message>
        <source>Forget Amp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bluetooth connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Amp responded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading tone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you&apos;re stuck here, try restarting your amp.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Zozav can take up to 10 seconds to wake up.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreatorLabel</name>
    <message>
        <source>by %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiscoveredAmpList</name>
    <message>
        <source>RSSI: %1 dBm</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DrawerToneDetail</name>
    <message>
        <source>Save locally to edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Likes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play &amp; Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Category</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play Tone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” could not be loaded: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” was not saved. %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EffectSlotView</name>
    <message>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You disabled this in settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This slot is present on the amp, but its live-state payload does not expose a reliable effect ID yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorBanner</name>
    <message>
        <source>Dismiss</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileToneExportDialog</name>
    <message>
        <source>JSON (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FloatingPanelController</name>
    <message>
        <source>Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FloatingPanelView</name>
    <message>
        <source>Undo Changes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeneralSettingsTab</name>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide the tray icon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates Automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zozav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable Noise Gate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Zozav&apos;s noise gate can cause tones to fade or cut out when playing softly or dialing down the volume. Enable this to disable the noise gate across all tones.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color Theme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tone Thumbnails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floating Panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opaque Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Color Theme Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Feedback / Report a Bug</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cloud Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Category Icons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Larger</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeView</name>
    <message>
        <source>Zozav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle Floating Panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sidebar</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginView</name>
    <message>
        <source>Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>for Zozav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control your Zozav amps
from your computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not affiliated with Zozav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with your Zozav account to browse and sync tones from ToneShare.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid email/password combination</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle Floating Panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MenuBarManager</name>
    <message>
        <source>Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click the Ampwright icon in the tray to show or hide the floating tone bar.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NewToneAmpPicker</name>
    <message>
        <source>Choose an Amp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NoAmpFace</name>
    <message>
        <source>No Amp Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NowPlayingBar</name>
    <message>
        <source>Opens the amp view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Tone</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecentsPopoverView</name>
    <message>
        <source>Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No recent tones</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SavedTonePayload</name>
    <message>
        <source>The saved tone “%1” does not read as a tone and was %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScanningFace</name>
    <message>
        <source>Scanning for Zozav amps…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Scanning</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Ampwright Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SystemTray</name>
    <message>
        <source>Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle Floating Panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ToneCard</name>
    <message>
        <source>Unlike</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Like</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ToneShare</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ToneDrawerShell</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ToneJsonExport</name>
    <message>
        <source>not exported</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ToneManagerSheet</name>
    <message>
        <source>My Tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No saved tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening your saved tones…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” was not renamed. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The tone was not deleted. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The tones were not deleted. %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TonesContent</name>
    <message>
        <source>No Matches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Recent Tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to Load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Results for “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign In to Browse ToneShare</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No ToneShare Tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Favorites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No recent tones match your search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tones you&apos;ve sent to Zozav will appear here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the spelling or try a new search.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To add a tone here, find it in the Zozav app, tap </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap the heart on any tone to save it as a favorite.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> and choose &quot;Share to ToneShare&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Or browse your local &lt;a href=&quot;favorites&quot;&gt;favorites&lt;/a&gt; or &lt;a href=&quot;mytones&quot;&gt;saved tones&lt;/a&gt;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved Tones Unavailable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TonesContentPanel</name>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TonesContentState</name>
    <message>
        <source>No Matches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No favorites match your search</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TonesGridContent</name>
    <message>
        <source>ToneShare</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage Tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh from ToneShare</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>My Tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in to ToneShare to play “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” could not be loaded: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” was not added to your favorites. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” was not removed from your favorites. %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TonesHeader</name>
    <message>
        <source>Tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter favorites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TonesLoadingSkeleton</name>
    <message>
        <source>Loading tones</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TonesPaginationControls</name>
    <message>
        <source>Go to first page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading tones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current page %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserToneCard</name>
    <message>
        <source>Unfavorite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export as JSON</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserToneDetailDrawer</name>
    <message>
        <source>Send to Zozav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit on Zozav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Category</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not sent</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserToneStore</name>
    <message>
        <source>Opening your saved tones…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your saved tones could not be opened. %1 The file is at %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your saved tones are still being opened. Try again in a moment.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserToneStoreError</name>
    <message>
        <source>The disk is full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ampwright has no permission to change the saved tones file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved tones file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another program is using the saved tones file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved tones file was written by a newer version of Ampwright.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved tones file could not be read or written.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeTipsView</name>
    <message>
        <source>Thanks for using Ampwright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A few tips before you get started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ampwright is new software. Expect things not to be perfect, and I&apos;m actively working to improve the product. Please don&apos;t hesitate to reach out for any reason.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One connection at a time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your computer should be the only device connected to the Zozav via Bluetooth.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit to release</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To use the Zozav app again, close Ampwright (Ctrl+Q).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Have fun!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse tones, send them to your amp, and make some noise.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tones fizzling out?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If your signal cuts out when you play softly or dial down the volume, try Disable Noise Gate in Settings.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZozavConnectionView</name>
    <message>
        <source>Tap Scan to find your Zozav amp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try turning your amp off and on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hang in there… this can take some time.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Runs on simulated amps (one of each model) instead of Bluetooth.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
