import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews

ApplicationWindow {
    id: window

    required property ViewEnvironment environment

    width: 1100
    height: 720
    minimumWidth: 820
    minimumHeight: 560
    visible: true
    title: qsTr("Ampwright")

    ZozavConnectionView {
        anchors.fill: parent
        environment: window.environment
    }
}
