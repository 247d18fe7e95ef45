export function AboutTab({ version }: { version: string }) {
  return (
    <section class="card about">
      <div class="wordmark">Lanternfox</div>
      <div class="tagline">Alat kecil, dibuat dengan teliti.</div>
      <p class="about-text">
        Lanternfox adalah studio kecil yang membuat alat desktop yang cepat, rapi, dan menghormati pemakainya. Vornic
        menyimpan riwayat clipboard dan screenshot-mu supaya apa yang pernah kamu copy selalu bisa ditemukan lagi.
      </p>
      <p class="about-muted">Nggak ada akun, nggak ada internet. Semua tetap di komputermu.</p>
      <div class="about-meta">lanternfox.dev · v{version}</div>
    </section>
  );
}
