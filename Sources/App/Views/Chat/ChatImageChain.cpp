/*
 * Runs one picture request as a self-owning chain of callbacks. The job is started, its result
 * polled, the finished picture loaded through the image cache and then saved to the conversation,
 * each stage launched from the previous stage's callback. Every callback first checks the chain's
 * self link, so once finish has run, late callbacks do nothing. finish hands the outcome to the
 * completion at most once.
 */
#include "ChatImageChain.h"

#include "ChatViewModel.h"

#include "Services/APIClient.h"
#include "Services/AnalyticService.h"

#include "Network/ImageCache.h"
#include "Reactive/Disposable.h"

namespace {

// State of one running chain. The self link keeps it alive between callbacks, and poll and fetch
// hold the running poll and image load.
struct Chain {
    std::shared_ptr<ChatViewModel> viewModel;
    std::string chatId;
    std::string prompt;
    ChatImageChain::Completion completion;
    rx::Disposable poll;
    rx::Disposable fetch;
    std::shared_ptr<Chain> self;  // cleared when the chain ends

    // Ends the chain. self is cleared first so every later callback returns at its guard. The
    // completion is moved out and nulled so it cannot run a second time. The view model is let go
    // before done runs.
    void finish(Result<std::string> outcome) {
        // keep holds the chain until finish returns, in case self was its last owner.
        auto keep = self;
        self.reset();
        auto done = std::move(completion);
        completion = nullptr;
        viewModel.reset();
        if (done) done(std::move(outcome));
    }
};

}  // namespace

void ChatImageChain::start(std::shared_ptr<ChatViewModel> viewModel, std::string chatId, std::string prompt,
                           Completion completion) {
    auto chain = std::make_shared<Chain>();
    chain->viewModel = std::move(viewModel);
    chain->chatId = std::move(chatId);
    chain->prompt = std::move(prompt);
    chain->completion = std::move(completion);
    chain->self = chain;

    // Each stage's callback captures the chain strongly but goes on only while self is still set.
    APIClient::generateImage(chain->prompt, [chain](std::optional<std::string> location, std::optional<Error> error) {
        if (!chain->self) return;
        if (error || !location) {
            // An answer with neither a job nor an error would otherwise leave the chain waiting.
            chain->finish(error ? *error : chain->viewModel->defaultError);
            return;
        }
        chain->poll = APIClient::pollImageResult(
            *location, [chain](std::optional<GetGenerateArayResultModel> state, std::optional<Error> pollError) {
                if (!chain->self) return;
                if (pollError || !state) {
                    chain->finish(pollError ? *pollError : chain->viewModel->defaultError);
                    return;
                }
                // A failed result from pollImageStatus goes to the completion unchanged, after a
                // failure event is logged.
                auto picture = ChatViewModel::pollImageStatus(*state, chain->viewModel->defaultError);
                if (!picture.ok()) {
                    AnalyticService::logEvent(Event::api_request, Json{{"value", "fail"}});
                    chain->finish(std::move(picture));
                    return;
                }
                // Only a picture that loads is stored: it is fetched and decoded (through the
                // image cache, within its limits) first, so the message that keeps its address
                // always shows.
                const std::string url = picture.value();
                // url is copied into the load and save callbacks because picture lives only in
                // this poll callback.
                chain->fetch = ImageCache::shared().load(url, [chain, url](Result<QImage> loaded) {
                    if (!chain->self) return;
                    if (!loaded.ok()) {
                        AnalyticService::logEvent(Event::api_request, Json{{"value", "fail"}});
                        // Errors made here have an empty domain and code -1, so they differ from
                        // service errors only in their text.
                        chain->finish(Error{"", -1, "The picture was made but could not be loaded: " + loaded.error().message});
                        return;
                    }
                    // The picture is a success only once its conversation holds it.
                    chain->viewModel->saveGeneratedImage(chain->chatId, url, chain->prompt,
                                                         [chain, url](Result<MessageModel> stored) {
                        if (!chain->self) return;
                        if (!stored.ok()) {
                            AnalyticService::logEvent(Event::api_request, Json{{"value", "fail"}});
                            chain->finish(Error{"", -1, "The picture was made but could not be saved: " +
                                                            stored.error().message});
                            return;
                        }
                        // This path is the only one that logs success, and the completion gets the
                        // picture's address.
                        AnalyticService::logEvent(Event::api_request, Json{{"value", "success"}});
                        chain->finish(url);
                    });
                });
            });
    });
}
