import QtQuick
import QtQuick.Window
import Ampwright.App

// The window of a process that hosts tests: 1×1 and empty, with no services
// behind it and no commands.
Window {
    required property ZozavApp app

    width: 1
    height: 1
    visible: true
    title: "Ampwright"
}
