#include "host/gamepad.h"

void tqsdl_gamepad_hints()
{
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
}

TqPadEvent tqsdl_gamepad_event(const SDL_Event& e)
{
    TqPadEvent p;
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        p.kind = TqPadEventKind::added;
        p.device_index = e.cdevice.which;
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        p.kind = TqPadEventKind::removed;
        p.id = e.cdevice.which;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        p.kind = TqPadEventKind::button;
        p.id = e.cbutton.which;
        p.button = SDL_GameControllerButton(e.cbutton.button);
        p.down = e.type == SDL_CONTROLLERBUTTONDOWN;
        break;
    default: break;
    }
    return p;
}
