// Every control's place and size, as the window was made for an 11-pixel face
// (to the pixel there), and grown with a larger face; a control whose text
// needs more room gets it, and those after it move on.
#pragma once

struct TWindowControls;

void LayOutWindow(const TWindowControls& window);
