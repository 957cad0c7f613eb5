import QtQuick
import Tandrel.Presentation

// Binds the voice agent's holder once for everything placed inside it (its content), so the talk
// screen, the mini screen and the desktop header all read the same one. It lives as long as the
// application; the content is shown unchanged.
BlocScope {
    bloc: "YoxAgentCubit"
}
