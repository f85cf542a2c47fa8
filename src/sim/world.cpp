// placeholder until the simulated application lands
