#pragma once
// Presentation: transforms for UI, cameras, sprites, lines and trails, world text, canvases and
// their graphics, lights, materials, fonts, textures and the immediate-mode GUI. Everything here is
// plain data and layout; drawing is the renderer's (host/render/SceneRenderer.h), which the
// backends attach when there is something to draw on.

#include "host/presentation/Asset.h"
#include "host/presentation/Camera.h"
#include "host/presentation/Canvas.h"
#include "host/presentation/Font.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/Gui.h"
#include "host/presentation/Light.h"
#include "host/presentation/Material.h"
#include "host/presentation/Matrix4x4.h"
#include "host/presentation/PresentationService.h"
#include "host/presentation/RectTransform.h"
#include "host/presentation/Renderer.h"
#include "host/presentation/ScreenFit.h"
#include "host/presentation/Sprite.h"
#include "host/presentation/TextLayout.h"
#include "host/presentation/Texture2D.h"
#include "host/presentation/WorldText.h"
