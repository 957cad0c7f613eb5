import QtQuick

// An endless progress circle in one colour.
TintedIcon {
    name: "progress_arc"
    width: 36
    height: 36
    RotationAnimator on rotation {
        from: 0; to: 360; duration: 1000
        loops: Animation.Infinite
        running: visible
    }
}
