#pragma once

#include "Foundation/Result.h"

#include <functional>
#include <memory>
#include <string>

class ChatViewModel;

// One picture from an art prompt: starts the image job, polls it once a second (bounded by the
// service client's job limit), fetches and decodes the finished picture through the image cache,
// then stores it in its conversation and, once stored, reports the picture's address. A picture
// that does not load fails the chain and nothing is stored; a picture the history cannot take
// fails it too. The conversation and the prompt are fixed when the chain starts, so a later
// picture request (in this or another conversation) cannot redirect it. The chain keeps itself
// and its view model alive until it ends, so leaving the screen does not stop it.
class ChatImageChain {
public:
    using Completion = std::function<void(Result<std::string>)>;

    static void start(std::shared_ptr<ChatViewModel> viewModel, std::string chatId, std::string prompt, Completion completion);
};
