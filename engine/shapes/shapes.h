// oxDraw shapes and pixels on the back buffer.
#pragma once
