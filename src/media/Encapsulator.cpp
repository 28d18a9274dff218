#include "media/Encapsulator.h"

#include <speex/speex.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "kit/foundation/NotificationCenter.h"
#include "media/EncapsulatingOperation.h"

namespace hl {
namespace {

void encapsulatorDeleteFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

std::shared_ptr<Encapsulator> Encapsulator::initWithFileName(const std::string& fileName) {
  std::shared_ptr<Encapsulator> self(new Encapsulator(fileName));
  // Only the end of the operation this writer started counts: a late end from an
  // earlier recording's operation, or another writer's, is not this file's.
  std::weak_ptr<Encapsulator> weak = self;
  kit::NotificationCenter::defaultCenter().addObserver(self.get(), kEncapsulatingOverNotification,
                                                       [weak](const kit::Notification& n) {
                                                         if (auto strong = weak.lock()) strong->encapsulatingOver(n);
                                                       });
  return self;
}

Encapsulator::Encapsulator(std::string fileName)
    : m_fileName(std::move(fileName)), m_operationQueue(std::make_unique<kit::dispatch::SerialQueue>("hl-encapsulate")) {
  encapsulatorDeleteFile(m_fileName);
  setMode(0, 8000, 1, 1, true);
  speex_init_header(&m_speexHeader, 8000, 1, &speex_nb_mode);
  // The linked library names its own version; the files keep naming one, so that
  // they are the same bytes whichever build writes them.
  std::memset(m_speexHeader.speex_version, 0, sizeof m_speexHeader.speex_version);
  std::memcpy(m_speexHeader.speex_version, kSpeexVersionText, std::strlen(kSpeexVersionText));
}

Encapsulator::~Encapsulator() {
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  // The queue finishes its jobs (none can be running: a running operation holds this
  // object) and joins.
}

void Encapsulator::finishPreviousOperation() {
  if (!m_encapsulationOperation) return;
  // An operation whose input is still open would wait for PCM forever: it is
  // cancelled. One whose input is over drains its chunks and completes its own file.
  if (m_moreDataInputing) m_encapsulationOperation->cancel();
  m_chunkArrived.notify_all();
  waitUntilFinished();
  m_currentOperation = nullptr;
  // Kept until the next one is made, so the next operation cannot take its address:
  // a late notification from it must never look like the new one's.
  m_finishedOperation = std::move(m_encapsulationOperation);
}

void Encapsulator::waitUntilFinished() { m_operationQueue->sync([] {}); }

void Encapsulator::resetWithFileName(const std::string& fileName) {
  finishPreviousOperation();
  {
    std::lock_guard lock(m_fileMutex);
    m_fileName = fileName;
    encapsulatorDeleteFile(m_fileName);
    m_bufferData.clear();
  }
  std::lock_guard lock(m_chunkMutex);
  m_tempData.clear();
  m_pcmDatas.clear();
}

void Encapsulator::prepareForEncapsulating() {
  finishPreviousOperation();
  m_moreDataInputing = true;
  m_isCanceled = false;
  auto operation = std::make_shared<EncapsulatingOperation>(shared_from_this());
  m_encapsulationOperation = operation;
  m_currentOperation = operation.get();
  // The header pages go out before the operation can write any audio page.
  operation->writeHeaderWithComment(kVendorComment);
  m_operationQueue->async([operation] { operation->main(); });
}

void Encapsulator::inputPCMDataFromBuffer(const std::uint8_t* buffer, std::size_t size) {
  if (!m_moreDataInputing || !buffer) return;
  {
    std::lock_guard lock(m_chunkMutex);
    m_tempData.insert(m_tempData.end(), buffer, buffer + size);
    std::size_t used = 0;
    while (m_tempData.size() - used >= kChunkBytes) {
      m_pcmDatas.emplace_back(m_tempData.begin() + used, m_tempData.begin() + used + kChunkBytes);
      used += kChunkBytes;
    }
    m_tempData.erase(m_tempData.begin(), m_tempData.begin() + used);
  }
  m_chunkArrived.notify_all();
}

void Encapsulator::stopEncapsulating(bool cancel) {
  m_moreDataInputing = false;
  if (!m_isCanceled) m_isCanceled = cancel;
  m_chunkArrived.notify_all();
}

bool Encapsulator::takeChunk(std::vector<std::uint8_t>& chunk) {
  std::unique_lock lock(m_chunkMutex);
  if (m_pcmDatas.empty()) {
    // One frame's time, or less when PCM or the stop comes sooner.
    m_chunkArrived.wait_for(lock, std::chrono::milliseconds(20),
                            [this] { return !m_pcmDatas.empty() || !m_moreDataInputing || m_isCanceled; });
    if (m_pcmDatas.empty()) return false;
  }
  chunk = std::move(m_pcmDatas.front());
  m_pcmDatas.pop_front();
  return true;
}

std::vector<std::vector<std::uint8_t>> Encapsulator::getPCMDatas() const {
  std::lock_guard lock(m_chunkMutex);
  return {m_pcmDatas.begin(), m_pcmDatas.end()};
}

std::vector<std::uint8_t> Encapsulator::getBufferData() const {
  std::lock_guard lock(m_fileMutex);
  return m_bufferData;
}

std::string Encapsulator::mFileName() const {
  std::lock_guard lock(m_fileMutex);
  return m_fileName;
}

void Encapsulator::setMode(int mode, int sampleRate, int channels, int frames, bool vbr) {
  m_mode = mode;
  m_sampleRate = sampleRate;
  m_channels = channels;
  m_nframes = frames;
  m_vbr = vbr;
}

void Encapsulator::encapsulatingOver(const kit::Notification& notification) {
  if (notification.object == nullptr || notification.object != m_currentOperation.load()) return;
  const kit::Json& info = notification.userInfo;
  const std::string fileName = info.is_object() && info.contains("fileName") && info["fileName"].is_string()
                                   ? info["fileName"].get<std::string>()
                                   : std::string();
  if (auto delegate = m_delegete.lock()) delegate->encapsulatingOver(fileName);
}

void Encapsulator::encapsulatingFailed(const EncapsulatingOperation& operation) {
  if (&operation != m_currentOperation.load()) return;
  if (auto delegate = m_delegete.lock()) delegate->encapsulatingFailed(operation.fileName());
}

}  // namespace hl
