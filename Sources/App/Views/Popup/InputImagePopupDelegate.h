#pragma once

// What the photo-source popover tells the screen that opened it.
class InputImagePopupDelegate {
public:
    virtual ~InputImagePopupDelegate() = default;
    virtual void openCamera() = 0;        // the user chose "Camera"
    virtual void openPhotoLibrary() = 0;  // the user chose "Photo Library"
};
