// The screens of the text recognition figures: web pages with known Indonesian and English text, in
// the kinds of screen people copy (plain light and dark pages, dark cards in light pages, text on
// colour and gradients, small text, an application's chrome), and QR codes. Every text a page shows
// is in an element of class "t", so the words it holds are known exactly.

const INDONESIAN =
  `pemerintah daerah mengumumkan jadwal pembayaran pajak kendaraan bermotor untuk warga kota
laporan keuangan triwulan pertama sudah dikirim kepada direktur utama perusahaan kemarin sore
pengaturan jaringan nirkabel tersimpan otomatis setelah perangkat tersambung kembali ke internet
silakan periksa kembali alamat surel anda sebelum menekan tombol kirim pada formulir pendaftaran
rapat koordinasi dengan tim pemasaran dipindahkan ke ruang pertemuan lantai tujuh besok pagi
harga bahan pokok di pasar tradisional mengalami kenaikan menjelang perayaan hari raya lebaran
mahasiswa diminta mengunggah tugas akhir melalui sistem informasi akademik paling lambat jumat
dokumen perjanjian kerja sama harus ditandatangani oleh kedua belah pihak sebelum akhir bulan
pengiriman paket tertunda karena cuaca buruk di wilayah pelabuhan selama beberapa hari terakhir
aplikasi perbankan meminta kode verifikasi yang dikirimkan melalui pesan singkat ke nomor telepon
perpustakaan nasional menyediakan ribuan buku digital yang dapat dipinjam secara gratis oleh anggota
kereta cepat berangkat dari stasiun pusat setiap tiga puluh menit sekali pada hari kerja biasa
pemberitahuan penting mengenai perubahan kebijakan privasi dan persyaratan layanan pengguna
catatan rapat mingguan berisi daftar pekerjaan yang belum selesai serta tanggung jawab masing masing
sekolah menengah atas mengadakan lomba karya ilmiah remaja tingkat provinsi tahun ini
penyimpanan awan hampir penuh sehingga beberapa berkas lama sebaiknya dipindahkan atau dihapus
petunjuk pemasangan perangkat lunak tersedia dalam bahasa indonesia dan bahasa inggris
restoran keluarga menawarkan potongan harga khusus untuk pemesanan makanan melalui aplikasi`.split(
    "\n",
  );

const ENGLISH =
  `the quarterly report shows steady growth across every regional office and department
please confirm your email address before continuing with the registration process today
network settings were saved automatically after the device reconnected to the wireless router
the meeting with the marketing team has been moved to the conference room on the seventh floor
students must upload their final assignments through the academic portal before friday evening
shipping was delayed because of severe weather around the harbour during the past several days
the banking application requested a verification code sent by text message to your phone
the national library offers thousands of digital books that members can borrow without charge
important notice regarding changes to the privacy policy and the terms of service agreement
weekly meeting notes contain the list of unfinished tasks and the responsibilities of everyone
cloud storage is almost full so some older files should be archived or removed soon
installation instructions for the software are available in several languages online
the restaurant offers special discounts for orders placed through the mobile application
customer support replied within minutes and resolved the billing problem immediately
download the latest version of the browser to receive important security updates quickly
the project deadline was extended by two weeks after the client requested additional features
temperature sensors report unusual readings from the northern warehouse every morning
our developers published detailed documentation describing the public interface and examples`.split(
    "\n",
  );

/** A small seeded generator, so the same command makes the same screens. */
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

/** Sentences of both languages, taken in a seeded order. */
function sentences(rand, count) {
  const out = [];
  for (let i = 0; i < count; i++) {
    const list = rand() < 0.5 ? INDONESIAN : ENGLISH;
    const s = list[Math.floor(rand() * list.length)];
    out.push(s.charAt(0).toUpperCase() + s.slice(1) + ".");
  }
  return out;
}

const esc = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");
const t = (tag, text, style = "") =>
  `<${tag} class="t" style="${style}">${esc(text)}</${tag}>`;
const FONTS = [
  "DejaVu Sans",
  "Nimbus Sans",
  "DejaVu Serif",
  "Nimbus Roman",
  "URW Gothic",
];

function page(body, { bg, fg, font }) {
  return `<!doctype html><html><head><meta charset="utf-8"><style>
    html,body{margin:0;background:${bg};color:${fg};font-family:"${font}",sans-serif}
    *{box-sizing:border-box}
  </style></head><body>${body}</body></html>`;
}

const CATEGORIES = {
  "plain-light": (rand, font) =>
    page(
      `<div style="padding:32px 48px;max-width:1100px">${t("h1", sentences(rand, 1)[0], "font-size:26px")}${sentences(
        rand,
        6,
      )
        .map((s) => t("p", s, "font-size:15px;line-height:1.5"))
        .join("")}</div>`,
      { bg: "#ffffff", fg: "#222222", font },
    ),
  "plain-dark": (rand, font) =>
    page(
      `<div style="padding:32px 48px;max-width:1100px">${t("h1", sentences(rand, 1)[0], "font-size:26px")}${sentences(
        rand,
        6,
      )
        .map((s) => t("p", s, "font-size:15px;line-height:1.5"))
        .join("")}</div>`,
      { bg: "#1e1f22", fg: "#dcdcdc", font },
    ),
  "dark-cards": (rand, font) =>
    page(
      `<div style="padding:24px 40px">${sentences(rand, 2)
        .map((s) => t("p", s, "font-size:15px"))
        .join("")}
       <div style="display:flex;gap:20px;margin-top:16px">${[0, 1, 2]
         .map(
           () =>
             `<div style="flex:1;background:#1f2937;color:#e5e7eb;border-radius:10px;padding:18px">${t(
               "h3",
               sentences(rand, 1)[0].split(" ").slice(0, 4).join(" "),
               "font-size:17px;margin:0 0 8px",
             )}${t("p", sentences(rand, 1)[0], "font-size:14px;margin:0")}</div>`,
         )
         .join("")}</div>
       ${sentences(rand, 2)
         .map((s) => t("p", s, "font-size:15px"))
         .join("")}</div>`,
      { bg: "#f4f5f7", fg: "#1f2328", font },
    ),
  colour: (rand, font) => {
    const looks = [
      "background:linear-gradient(90deg,#6a11cb,#2575fc);color:#fff",
      "background:#e11d48;color:#fff",
      "background:#facc15;color:#1c1917",
      "background:linear-gradient(135deg,#f97316,#fde047);color:#111",
      "background:#16a34a;color:#f0fdf4",
      "background:#fde68a;color:#78350f",
      "background:linear-gradient(180deg,#0f766e,#115e59);color:#ecfeff",
    ];
    return page(
      `<div style="padding:24px 40px;display:flex;flex-direction:column;gap:14px">${looks
        .map((look) =>
          t(
            "div",
            sentences(rand, 1)[0],
            `${look};padding:14px 20px;border-radius:8px;font-size:16px`,
          ),
        )
        .join("")}
       <div style="display:flex;gap:12px">${[
         "#2563eb;color:#fff",
         "#dc2626;color:#fff",
         "#e5e7eb;color:#111",
         "#7c3aed;color:#fff",
       ]
         .map((c) =>
           t(
             "button",
             sentences(rand, 1)[0].split(" ").slice(0, 2).join(" "),
             `background:${c};border:0;border-radius:6px;padding:10px 16px;font:15px '${font}'`,
           ),
         )
         .join("")}</div></div>`,
      { bg: "#ffffff", fg: "#222", font },
    );
  },
  small: (rand, font) =>
    page(
      `<div style="padding:16px 24px">${t("p", sentences(rand, 1)[0], "font-size:12px")}
       <table style="border-collapse:collapse;font-size:11px;width:100%">${[
         0, 1, 2, 3, 4, 5,
       ]
         .map(
           (i) =>
             `<tr style="background:${i % 2 ? "#f3f4f6" : "#fff"}">${[0, 1]
               .map(
                 () =>
                   `<td style="padding:3px 8px;border:1px solid #ddd">${t("span", sentences(rand, 1)[0])}</td>`,
               )
               .join("")}</tr>`,
         )
         .join("")}</table>
       ${t("p", sentences(rand, 1)[0], "font-size:10px;color:#555")}
       ${t("p", sentences(rand, 1)[0], "font-size:9px;color:#444")}
       ${t("p", sentences(rand, 1)[0], "font-size:12px")}</div>`,
      { bg: "#ffffff", fg: "#111", font },
    ),
  chrome: (rand, font) => {
    const words = (n) =>
      sentences(rand, 1)[0].replace(/\.$/, "").split(" ").slice(0, n).join(" ");
    return page(
      `<div style="display:flex;flex-direction:column;height:100vh">
        <div style="background:#2b2d30;color:#cfd1d4;padding:8px 14px;font-size:13px;display:flex;gap:18px">${[
          0, 1, 2, 3,
        ]
          .map(() => t("span", words(2)))
          .join("")}</div>
        <div style="background:#f0f0f0;border-bottom:1px solid #ccc;padding:6px 14px;font-size:12px;display:flex;gap:10px">${[
          0, 1, 2, 3, 4,
        ]
          .map(() =>
            t(
              "span",
              words(2),
              "background:#fff;border:1px solid #bbb;border-radius:4px;padding:3px 8px",
            ),
          )
          .join("")}</div>
        <div style="display:flex;flex:1">
          <div style="width:240px;background:#252526;color:#c8c8c8;padding:10px;font-size:13px">${[
            0, 1, 2, 3, 4, 5,
          ]
            .map(() => t("div", words(3), "padding:5px 4px"))
            .join("")}</div>
          <div style="flex:1;padding:20px 28px">${t("h2", words(5), "font-size:20px")}${sentences(
            rand,
            4,
          )
            .map((s) => t("p", s, "font-size:14px"))
            .join("")}</div>
        </div>
        <div style="background:#007acc;color:#fff;padding:3px 14px;font-size:11px;display:flex;gap:24px">${[
          0, 1, 2,
        ]
          .map(() => t("span", words(3)))
          .join("")}</div></div>`,
      { bg: "#ffffff", fg: "#1e1e1e", font },
    );
  },
};

/** The words a recognition must find: letters only, five or more of them, in lower case. */
export function longWords(text) {
  return (text.toLowerCase().match(/\p{L}+/gu) ?? []).filter(
    (w) => [...w].length >= 5,
  );
}

/** The QR payloads: links, a Wi-Fi network, plain text in both languages. */
export function qrPayloads() {
  return [
    "https://contoh.example/bayar?id=42&jumlah=150000",
    "https://vornic.example/unduh",
    "WIFI:T:WPA;S:Kantor Lantai 7;P:rahasia-2026;;",
    "Pembayaran diterima, terima kasih atas pesanan anda",
    "https://docs.example.org/guide/getting-started#install",
    "mailto:tim@contoh.example?subject=Laporan",
    "Meeting moved to the conference room on the seventh floor",
    "tel:+6281234567890",
  ];
}

export const CATEGORY_NAMES = Object.keys(CATEGORIES);

/** The page of one screen: a category, a seed and a font chosen by it. */
export function screenHtml(category, seed) {
  const rand = random(seed * 7919 + category.length);
  const font = FONTS[seed % FONTS.length];
  return CATEGORIES[category](rand, font);
}

/** A page that shows a QR code (as a data address) among some text. */
export function qrHtml(pngBase64, seed) {
  const rand = random(seed + 17);
  return page(
    `<div style="padding:30px;display:flex;gap:30px;align-items:flex-start">
       <img src="data:image/png;base64,${pngBase64}" style="image-rendering:pixelated;width:${
         seed % 2 ? 180 : 240
       }px">
       <div>${sentences(rand, 3)
         .map((s) => t("p", s, "font-size:14px"))
         .join("")}</div></div>`,
    {
      bg: seed % 3 === 0 ? "#f4f5f7" : "#ffffff",
      fg: "#222",
      font: "DejaVu Sans",
    },
  );
}
