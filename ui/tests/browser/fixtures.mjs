// Sample data shared by the browser tests and the snapshot script.
const MIN = 60_000;
const HOUR = 60 * MIN;

export function sampleClips(now = Date.now()) {
  return [
    {
      id: 41,
      kind: "text",
      preview:
        "Rapat tim produk dipindah ke Kamis jam 10.\nTolong siapkan ringkasan rilis dan daftar bug yang masih terbuka.",
      sourceApp: "slack.exe",
      pinned: false,
      lastUsedAt: now - 20_000,
    },
    {
      id: 40,
      kind: "text",
      preview: "https://docs.example.org/guides/keyboard-shortcuts",
      sourceApp: "firefox.exe",
      pinned: true,
      lastUsedAt: now - 12 * MIN,
    },
    {
      id: 39,
      kind: "image",
      preview: "",
      width: 1920,
      height: 1080,
      sourceApp: "Vornic.EXE",
      pinned: false,
      lastUsedAt: now - 3 * HOUR,
    },
    {
      id: 38,
      kind: "files",
      preview: "laporan-q3.pdf",
      fileCount: 3,
      sourceApp: "explorer.exe",
      pinned: false,
      lastUsedAt: now - 26 * HOUR,
    },
    { id: 37, kind: "text", preview: "git rebase -i HEAD~3", pinned: false, lastUsedAt: now - 50 * HOUR },
    {
      id: 36,
      kind: "text",
      preview: "<b>not bold</b> & stays text",
      sourceApp: "code.exe",
      pinned: false,
      lastUsedAt: now - 9 * 24 * HOUR,
    },
  ];
}

export function sampleSettings() {
  return {
    version: 1,
    general: { launchAtLogin: true, theme: "system", language: "id", showNotifications: false },
    shortcuts: { openHistory: "Ctrl+Alt+V", captureRegion: "Ctrl+Alt+A", captureFullscreen: null },
    history: {
      enabled: true,
      maxItems: 500,
      maxTextBytes: 1048576,
      maxImageBytes: 52428800,
      storeImages: true,
      pasteOnSelect: false,
      ignoredApps: ["KeePass.exe", "1Password.exe"],
    },
    capture: {
      copyToClipboard: true,
      addToHistory: true,
      saveToDisk: false,
      saveDir: null,
      fileNamePattern: "Vornic_{yyyy}-{MM}-{dd}_{HH}-{mm}-{ss}",
    },
  };
}
